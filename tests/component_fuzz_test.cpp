// The injected host failure of the reference host, and a short fixed-seed
// fuzz pass: random scripts of host requests (catalogue names and near
// misses, values of every kind, failing host calls, method runs against the
// simulator with faults) end only in complete answers or clean host
// failures, and nothing reported complete is left half-written.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/script.hpp"
#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;

TEST(InjectedHostFailure, TheCallAfterTheCountThrowsOnceEvenWhilePaused) {
  qvr::refhost::Recorder recorder;
  recorder.failAfterCalls = 2;
  recorder.add("IKernel", "GetVariable");
  {
    qvr::refhost::Recorder::Pause pause(recorder);
    recorder.add("IKernel", "GetVariable");
  }
  EXPECT_THROW(recorder.add("IKernel", "GetItemArray"), host::HostError);
  EXPECT_FALSE(recorder.failAfterCalls);
  recorder.add("IKernel", "GetVariable");
  EXPECT_EQ(recorder.calls().size(), 2u);
}

TEST(InjectedHostFailure, EndsTheComponentCallAsAHostFailure) {
  qvr::testing::Component c;
  c.compute("parTankShape");
  const std::size_t made = c.host.recorder.calls().size();
  ASSERT_GT(made, 1u);
  for (std::size_t k : {std::size_t{0}, made / 2, made - 1}) {
    c.host.recorder.failAfterCalls = k;
    EXPECT_THROW(c.compute("parTankShape"), host::HostError) << "failing call " << k;
  }
  c.host.recorder.failAfterCalls = made;
  EXPECT_NO_THROW(c.compute("parTankShape"));
}

TEST(ComponentFuzz, FixedSeedPassEndsCleanly) {
  std::mt19937_64 random(20261213);
  qvr::fuzz::Tally total;
  std::vector<std::uint8_t> script;
  while (total.calls < 2000) {
    script.resize(1 + random() % 4096);
    for (auto& b : script) b = static_cast<std::uint8_t>(random());
    total.add(qvr::fuzz::runScript(script));
  }
  std::string findings;
  for (const auto& f : total.findings) findings += f + "\n";
  EXPECT_TRUE(total.findings.empty()) << findings;
  EXPECT_EQ(total.complete + total.hostFailures, total.calls);
  // The pass reaches both outcomes and the method runs.
  EXPECT_GT(total.complete, 0u);
  EXPECT_GT(total.hostFailures, 0u);
  EXPECT_GT(total.methodRuns, 0u);
}

}  // namespace
