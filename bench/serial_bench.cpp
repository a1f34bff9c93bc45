// An upload over a serial line at line speed: `qvrdd serve --pty --line
// 1200` paces every byte as a 1200-baud HART line does, and the host reads
// the device into a data set through the serial transport and the
// session's link. The figure is the time the upload took over the time its
// frames need on the wire (every byte exchanged at 11 bits / 1200 baud,
// plus the slave's turnaround per transaction): what the host and the
// transport add to the line itself. It takes minutes, so it runs alone:
//   build/bench/serial_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hart/frame.hpp"
#include "host/component.hpp"
#include "refhost/host.hpp"
#include "serial/line.hpp"
#include "serial/transport.hpp"
#include "session/data_set.hpp"
#include "session/device.hpp"
#include "session/link.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// `qvrdd serve --pty --line 1200`; the path it prints first.
struct Served {
  pid_t pid = -1;
  std::string path;
  Served() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out[1], 1);
      const char* argv[] = {QVRDD_PATH, "serve", "--pty", "--line", "1200", nullptr};
      ::execv(QVRDD_PATH, const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') path += c;
    ::close(out[0]);
  }
  ~Served() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Counts the requests the host makes, and those it made before.
class Counting final : public qvr::hart::Transport {
 public:
  explicit Counting(qvr::hart::Transport& line) : line_(line) {}
  std::optional<qvr::hart::Bytes> exchange(std::span<const std::uint8_t> request) override {
    const auto [it, first] = sent_.emplace(qvr::hart::Bytes(request.begin(), request.end()), 0);
    ++it->second;
    if (!first) {
      ++repeated_;
      const auto parsed = qvr::hart::parseFrame(request);
      std::string data;
      for (const auto b : parsed.frame->data) data += std::to_string(b) + " ";
      std::fprintf(stderr, "sent again: command %d, data %s\n", parsed.frame->command, data.c_str());
    }
    return line_.exchange(request);
  }
  std::uint8_t pollingAddress() const override { return line_.pollingAddress(); }
  bool primaryMaster() const override { return line_.primaryMaster(); }
  std::uint64_t repeated() const { return repeated_; }
  std::uint64_t requests() const { return sent_.size() + repeated_; }

 private:
  qvr::hart::Transport& line_;
  std::map<qvr::hart::Bytes, int> sent_;
  std::uint64_t repeated_ = 0;
};

void BM_Upload_Serial1200(benchmark::State& state) {
  Served served;
  if (served.path.empty()) {
    state.SkipWithError("qvrdd serve --pty did not start");
    return;
  }
  std::unique_ptr<qvr::host::IKernelInformation> kernel(QVR_CreateKernelInformation());
  qvr::session::TransferSettings settings;
  settings.uploadMenu = kernel->StdMenuEntry(1);
  settings.description = *qvr::session::identityFromServerName(kernel->ServerName());

  for (auto _ : state) {
    qvr::refhost::Host host;
    std::unique_ptr<qvr::host::IDDDataModel> model(QVR_CreateDDDataModel(&host.factory()));
    host.initAll(*model);
    qvr::serial::SerialTransport* line = nullptr;
    qvr::session::Link link(
        [&]() -> std::unique_ptr<qvr::hart::Transport> {
          auto opened = qvr::serial::open("serial:" + served.path);
          line = opened.get();
          return opened;
        },
        3);
    Counting counting(link);
    const auto start = Clock::now();
    if (!qvr::session::identifyDevice(host, counting).ok()) {
      state.SkipWithError("the device did not identify itself");
      return;
    }
    qvr::session::upload(host, *model, counting, settings);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto& c = line->counters();
    const qvr::serial::LineModel paced{.paced = true};
    const double wire =
        static_cast<double>(c.bytesSent + c.bytesReceived) * qvr::serial::kBitsPerCharacter / qvr::serial::kBaud +
        static_cast<double>(c.exchanges) * std::chrono::duration<double>(paced.turnaround()).count();
    state.SetIterationTime(seconds);
    state.counters["transactions"] = static_cast<double>(c.exchanges);
    // Requests the host made, those it had made before (listed on standard
    // error), and those the line sent again (retries).
    state.counters["requests"] = static_cast<double>(counting.requests());
    state.counters["repeated"] = static_cast<double>(counting.repeated());
    state.counters["retries"] = static_cast<double>(c.exchanges - counting.requests());
    state.counters["garbled"] = static_cast<double>(c.garbled);
    state.counters["wire_s"] = wire;
    state.counters["total_s"] = seconds;
    state.counters["ratio"] = seconds / wire;
  }
}
BENCHMARK(BM_Upload_Serial1200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
