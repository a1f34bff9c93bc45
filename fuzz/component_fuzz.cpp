// Seeded random fuzzing of the component through the reference host:
// random scripts of host requests until the number of calls is reached.
// Exits 1 when any call ended in anything but a complete answer or a clean
// host failure, or left an object half-written.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "fuzz/script.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Fuzzes the component through the reference host"};
  std::uint64_t seed = 1;
  std::size_t calls = 100000;
  std::size_t scriptBytes = 4096;
  app.add_option("--seed", seed, "seed of the random scripts");
  app.add_option("--calls", calls, "component calls to make (at least)");
  app.add_option("--script-bytes", scriptBytes, "largest script, in bytes")->check(CLI::Range(1, 1 << 20));
  CLI11_PARSE(app, argc, argv);

  std::mt19937_64 random(seed);
  qvr::fuzz::Tally total;
  std::size_t scripts = 0;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> script;
  while (total.calls < calls) {
    script.resize(1 + random() % scriptBytes);
    for (auto& b : script) b = static_cast<std::uint8_t>(random());
    total.add(qvr::fuzz::runScript(script));
    ++scripts;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("seed %llu: %zu scripts, %zu calls in %.2f s (%.0f calls/s)\n", static_cast<unsigned long long>(seed),
              scripts, total.calls, seconds, total.calls / seconds);
  std::printf("complete %zu, host failures %zu, findings %zu\n", total.complete, total.hostFailures,
              total.findings.size());
  std::printf("method runs %zu (ended in a reported error: %zu)\n", total.methodRuns, total.methodErrors);
  for (const auto& [request, n] : total.byRequest) std::printf("  %-28s %zu\n", request.c_str(), n);
  for (const auto& f : total.findings) std::printf("FINDING %s\n", f.c_str());
  return total.findings.empty() ? 0 : 1;
}
