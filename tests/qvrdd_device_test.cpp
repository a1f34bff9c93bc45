// qvrdd against a device: the in-process simulator and the simulator served
// over HART-IP by another qvrdd, end to end through the loaded library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/process.hpp"

extern char** environ;

namespace {

using nlohmann::json;
using qvr::testing::run;

const std::string kTool = QVRDD_PATH;

json runJson(const std::string& args) {
  auto r = run(kTool + " " + args);
  EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.err;
  return json::parse(r.out);
}

TEST(QvrddDevice, SendShowsBytesResponseStatusAndStoredValues) {
  const json id = runJson("send read_unique_identifier");
  EXPECT_EQ(id["number"], 0);
  EXPECT_EQ(id["request"], "0280000082");  // short frame to polling address 0
  EXPECT_EQ(id["responseCode"]["code"], 0);
  EXPECT_EQ(id["stored"]["manufacturer_id"], 154);
  EXPECT_EQ(id["stored"]["device_type"], 15);
  // By number, after the host has identified the device: a long frame.
  const json pv = runJson("send 1");
  EXPECT_EQ(pv["command"], "read_pv");
  EXPECT_EQ(pv["request"].get<std::string>().substr(0, 2), "82");
  EXPECT_TRUE(pv["stored"].contains("parMeasuredValue"));
  // A transaction of its own: the operation mode through the fixed index.
  const json mode = runJson("send read_index_parameter --trans 3");
  EXPECT_TRUE(mode["stored"].contains("parOperationMode_DIAGNOSTIC")) << mode.dump();
}

TEST(QvrddDevice, ReadAndWriteGoThroughTheCommandThatCarriesTheVariable) {
  const json read = runJson("read parTankShape tag");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]["number"], 174);
  EXPECT_EQ(read[0]["index"], 36);
  EXPECT_EQ(read[1]["number"], 13);
  EXPECT_FALSE(read[1]["value"].get<std::string>().empty());

  // Locked until the access code unlocks the user parameters.
  const json locked = runJson("write parTankShape=3");
  EXPECT_EQ(locked[0]["number"], 175);
  EXPECT_EQ(locked[0]["responseCode"]["code"], 16);
  const json unlocked = runJson("write parOperationCode=517 parTankShape=3");
  EXPECT_EQ(unlocked[1]["responseCode"]["code"], 0);
  EXPECT_EQ(unlocked[1]["stored"]["parTankShape"], 3);
  EXPECT_EQ(unlocked[1]["deviceStatus"]["bits"], json({"configuration changed"}));

  EXPECT_NE(run(kTool + " read NoSuchVariable").exitCode, 0);
}

TEST(QvrddDevice, FaultsShowInWhatTheHostReports) {
  struct Case {
    std::string fault;
    std::string check;  // key expected in the result of `send read_pv`
  };
  const Case cases[] = {
      {"silent:1", "error"}, {"comm-error:1", "communicationError"}, {"response:1=6", "responseCode"}};
  for (const auto& c : cases) {
    const json r = runJson("send read_pv --fault " + c.fault);
    EXPECT_TRUE(r.contains(c.check)) << c.fault << ": " << r.dump();
  }
  EXPECT_EQ(runJson("send read_pv --fault response:1=6")["responseCode"]["code"], 6);
  EXPECT_EQ(run(kTool + " send read_pv --fault nonsense").exitCode != 0, true);
}

// A server in a child process: started, used over loopback, stopped by
// SIGINT with a clean exit.
class Server {
 public:
  explicit Server(const std::string& protocolFlag) {
    log_ = std::filesystem::temp_directory_path() / ("qvrdd_serve_" + std::to_string(::getpid()) + ".log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {kTool, "serve", "--port", "0"};
    if (!protocolFlag.empty()) args.push_back(protocolFlag);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    spawned_ = posix_spawn(&pid_, kTool.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    const std::regex serving(R"(on 127\.0\.0\.1:(\d+))");
    for (int i = 0; i < 100 && spawned_ && port_.empty(); ++i) {
      std::smatch m;
      const std::string text = qvr::testing::slurp(log_);
      if (std::regex_search(text, m, serving)) port_ = m[1];
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Server() {
    if (spawned_ && pid_ > 0 && !stopped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(log_);
  }
  const std::string& port() const { return port_; }
  int stop() {
    ::kill(pid_, SIGINT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    stopped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  bool spawned_ = false, stopped_ = false;
  std::string port_;
};

TEST(QvrddDevice, ServeAnswersAHartIpClientOnLoopbackAndStopsCleanly) {
  for (const std::string protocol : {"", "--udp"}) {
    Server server(protocol);
    ASSERT_FALSE(server.port().empty()) << "server did not start " << protocol;
    const std::string device = " --device hart-ip://127.0.0.1:" + server.port() + " " + protocol;
    const json read = runJson(device + " read parTankShape");
    EXPECT_EQ(read[0]["responseCode"]["code"], 0) << protocol;
    EXPECT_EQ(read[0]["index"], 36);
    // The served device keeps its state between clients.
    runJson(device + " write parOperationCode=517 parTankShape=2");
    EXPECT_EQ(runJson(device + " read parTankShape")[0]["value"], 2) << protocol;
    EXPECT_EQ(server.stop(), 0) << protocol;
  }
}

}  // namespace
