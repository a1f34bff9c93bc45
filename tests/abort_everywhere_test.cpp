// Every device method that exchanges or prompts, aborted at each of its
// exchanges and prompts in turn, on the reference host with the simulated
// device: the method stops there, its registered abort methods run nested
// in registration order, and it leaves the state its abort calls for.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "methods/methods.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/run.hpp"
#include "simulator/simulator.hpp"
#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;
namespace session = qvr::session;
using nlohmann::json;

constexpr const char* kPreDownload = "__QVR__pre_download";
constexpr const char* kPostDownload = "__QVR__post_download";

// The device's access code before a download: an unlocking one that is not
// the code the download unlocks with, so that a restored code shows.
constexpr std::int64_t kDeviceCode = 864;
constexpr std::int64_t kDownloadUnlock = 517;

// A fresh host over the component, attached to a simulator of its own, in
// a state in which every method reaches all of its exchanges: level in
// customer unit (the table moves), an unlocked device, a data set that
// unlocks, online, a mapping started. The post-download hook runs after
// the pre-download hook, as in a download.
struct Bench {
  explicit Bench(const std::string& method)
      : sim(json{{"values", {{"parOperationCode", kDeviceCode}, {"parLevelUllageMode", 0}}}}), transport(sim) {
    session::identify(c.host, transport);
    session::attach(c.host, transport);
    c.set("parLevelUllageMode", std::int64_t{0});
    c.set("parOperationCodeOffP", std::int64_t{729});
    c.set("IsOnline", std::int64_t{1});               // the damping is written to the device
    c.set("parStartMappingRecord", std::int64_t{1});  // the mapping is read again
    if (method == kPostDownload) {
      const json pre = run(kPreDownload);
      if (pre["aborted"] != false || sim.value("parOperationCode") != host::Value(kDownloadUnlock))
        throw std::runtime_error("the pre-download hook did not unlock: " + pre.dump());
    }
  }
  json run(const std::string& method, std::optional<int> abortAt = std::nullopt) {
    session::RunOptions options;
    options.abortAt = abortAt;
    options.trace = true;
    return session::runMethod(c.host, c.model(), method, options);
  }
  host::Value value(const std::string& name) const { return c.host.value(name); }

  qvr::testing::Component c;
  qvr::simulator::Simulator sim;
  qvr::hart::InProcessTransport transport;
};

bool counts(const json& step) { return step["step"] == "exchange" || step.contains("answer"); }

int exchangesAndPrompts(const json& run) {
  int n = 0;
  for (const auto& step : run["steps"])
    if (counts(step)) ++n;
  return n;
}

// The abort methods the method's own execution registered, in order.
std::vector<std::string> registered(const json& run, const std::string& method) {
  std::vector<std::string> out;
  for (const auto& call : run["trace"])
    if (call["op"] == "AddAbortMethod" && call["on"] == "IDDMethodContext " + method) out.push_back(call["args"][0]);
  return out;
}

struct Method {
  std::string name;
  int steps;  // exchanges and prompts of a run to its end
};

// Every method of the catalogue that exchanges or prompts, each run once.
const std::vector<Method>& methodsThatExchange() {
  static const std::vector<Method> found = [] {
    std::vector<Method> out;
    for (const auto& name : qvr::methods::names()) {
      Bench bench(name);
      const json run = bench.run(name);
      if (run.contains("error") || run["aborted"] != false)
        throw std::runtime_error("a run without abort failed: " + run.dump());
      if (const int steps = exchangesAndPrompts(run)) out.push_back({name, steps});
    }
    return out;
  }();
  return found;
}

int stepsOf(const std::string& method) {
  for (const auto& m : methodsThatExchange())
    if (m.name == method) return m.steps;
  return 0;
}

TEST(AbortEverywhere, TheMethodsThatExchangeOrPromptAreFound) {
  // The table transfers, the hooks that exchange, the flag reset, the
  // restart, the re-reads and the writes made online; the counts are those
  // of a full run.
  const std::vector<std::pair<std::string, int>> expected = {
      {"ReadTableFromDevice_StdLin", 33},
      {"WriteTableToDevice_StdLin", 38},
      {"__QVR__init_upload", 1},
      {"__QVR__pre_upload", 32},
      {"__QVR__init_download", 1},
      {kPreDownload, 4},
      {kPostDownload, 36},
      {"Reset_Config_changed_Flag", 2},
      {"Restart_Device", 2},
      {"__QVR__ResetCCFMethod", 1},
      {"method_reread_Reset", 1},
      {"method_reread_ClearLastError", 1},
      {"method_reread_AcknowledgeAlarm", 1},
      {"method_reread_DetectionWindow", 1},
      {"read_parMamFilterBorder_again", 1},
      {"read_MaxDist", 1},
      {"syncParProcessConditionToParOutputDamping", 1},
      {"post_read_parStartMappingRecord", 1},
  };
  for (const auto& [name, steps] : expected) EXPECT_EQ(stepsOf(name), steps) << name;
  for (const auto& m : methodsThatExchange()) std::cout << m.name << ": " << m.steps << "\n";
}

// After the abort at k: nothing more of the method itself (the post-download
// hook aborted in its table transfer excepted: it still restores the access
// code), the registered abort methods nested, in order, with InAbort, and
// the state the abort leaves.
TEST(AbortEverywhere, EachExchangeAndPromptInTurn) {
  int runs = 0;
  for (const auto& [name, total] : methodsThatExchange()) {
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE(name + " aborted at " + std::to_string(k) + " of " + std::to_string(total));
      Bench bench(name);
      const json run = bench.run(name, k);
      ++runs;
      EXPECT_FALSE(run.contains("error")) << run["error"];
      EXPECT_TRUE(run["aborted"]);

      // Table transfer: the table lines and the linearisation put back; the
      // restoring exchanges are the last two of the hook.
      const bool postDownloadInTable = name == kPostDownload && k <= total - 2;
      const json& steps = run["steps"];
      std::size_t at = steps.size();
      for (std::size_t i = 0; i < steps.size(); ++i)
        if (counts(steps[i]) && steps[i]["number"] == k) at = i;
      ASSERT_LT(at, steps.size()) << steps.dump();
      const json& aborted = steps[at];
      EXPECT_EQ(aborted["method"], name);
      if (aborted["step"] == "exchange") {
        EXPECT_EQ(aborted["result"], "cancelled");
      } else {
        EXPECT_EQ(aborted["answer"], "abort");
      }

      std::vector<std::string> ran;
      std::vector<int> restoring;  // commands the hook still sends
      for (std::size_t i = at + 1; i < steps.size(); ++i) {
        const json& step = steps[i];
        if (step["step"] == "start") {
          ran.push_back(step["method"]);
          EXPECT_TRUE(step["abortMethod"]) << step.dump();
          EXPECT_EQ(step["depth"], 2) << step.dump();
          continue;
        }
        if (step["method"] != name) {
          EXPECT_FALSE(counts(step)) << "an abort method exchanges or prompts: " << step.dump();
          continue;
        }
        if (postDownloadInTable) {
          if (step["step"] == "exchange") {
            restoring.push_back(step["command"]);
            EXPECT_EQ(step["result"], "answered") << step.dump();
          }
          continue;
        }
        ADD_FAILURE() << "the method went on after its abort: " << step.dump();
      }
      EXPECT_EQ(ran, registered(run, name));
      EXPECT_EQ(run["abortMethods"], json(ran));
      if (postDownloadInTable) {
        EXPECT_EQ(restoring, (std::vector<int>{175, 174}));
      }

      if (name == "ReadTableFromDevice_StdLin" || name == "WriteTableToDevice_StdLin") {
        EXPECT_EQ(ran.size(), 1u);
        EXPECT_EQ(bench.value("StatusCallback_StdLin"), host::Value(std::int64_t{21}));
        EXPECT_EQ(bench.value("ProgressCallback_StdLin"), host::Value(std::int64_t{0}));
      } else {
        EXPECT_TRUE(ran.empty());
      }
      if (name == kPostDownload) {
        // In the table: locked again with the code from before the download,
        // and the download is over. While restoring: it ends where it was.
        const host::Value deviceCode = bench.sim.value("parOperationCode");
        EXPECT_EQ(bench.value("parOperationCode_BACKUP"), host::Value(kDeviceCode));
        // Only a cancelled restoring write leaves it unlocked.
        EXPECT_EQ(deviceCode, host::Value(k == total - 1 ? kDownloadUnlock : kDeviceCode));
        if (postDownloadInTable) {
          EXPECT_EQ(bench.value("parOperationCode"), host::Value(kDeviceCode));
        }
        EXPECT_EQ(bench.value("DownloadActive"), host::Value(std::int64_t{postDownloadInTable ? 0 : 1}));
      }
      if (name == kPreDownload) {
        // The hook's first save (after reading the polling address) commits
        // DownloadActive; an abort at that first read ends it unsaved.
        EXPECT_EQ(bench.value("DownloadActive"), host::Value(std::int64_t{k == 1 ? 0 : 1}));
        EXPECT_NE(bench.sim.value("parOperationCode"), host::Value(kDownloadUnlock)) << "unlocked";
      }
    }
  }
  EXPECT_GT(runs, 0);
  std::cout << "aborted runs: " << runs << "\n";
}

}  // namespace
