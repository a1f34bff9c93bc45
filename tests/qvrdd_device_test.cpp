// qvrdd against a device: the in-process simulator and the simulator served
// over HART-IP by another qvrdd, end to end through the loaded library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/process.hpp"

extern char** environ;

namespace {

using nlohmann::json;
using qvr::testing::run;

const std::string kTool = QVRDD_PATH;

json runJson(const std::string& args, int exitCode = 0) {
  auto r = run(kTool + " " + args);
  EXPECT_EQ(r.exitCode, exitCode) << args << "\n" << r.err;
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

  // Locked until the access code unlocks the user parameters: the host
  // does not send what the variable's handling does not allow now.
  const json locked = runJson("write parTankShape=3", 1);
  EXPECT_NE(locked[0]["error"].get<std::string>().find("read-only"), std::string::npos) << locked.dump();
  EXPECT_FALSE(locked[0].contains("request"));
  const json unlocked = runJson("write parOperationCode=517 parTankShape=3");
  EXPECT_EQ(unlocked[0]["value"], "***");  // the access code is masked
  EXPECT_EQ(unlocked[0].dump().find("0205"), std::string::npos);
  EXPECT_EQ(runJson("write parOperationCode=517 --show-codes")[0]["value"], 517);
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
    const json r = runJson("send read_pv --fault " + c.fault, 1);
    EXPECT_TRUE(r.contains(c.check)) << c.fault << ": " << r.dump();
  }
  EXPECT_EQ(runJson("send read_pv --fault response:1=6", 1)["responseCode"]["code"], 6);
  EXPECT_EQ(run(kTool + " send read_pv --fault nonsense").exitCode != 0, true);
}

// What the exit code says: 0 the device did all that was asked, 1 an
// exchange failed or was refused, a value was not sent or the device could
// not be identified, 2 a usage error. The JSON is printed in every case 0
// and 1.
TEST(QvrddDevice, ExitCodesTellWhatTheDeviceDid) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  struct Case {
    std::string args;
    int exitCode;
  };
  const Case cases[] = {
      {"read parTankShape tag", 0},
      {"read tag --fault silent:13", 1},
      {"read tag --fault response:13=64", 1},
      {"send read_pv", 0},
      {"send read_pv --fault comm-error:1", 1},
      {"send read_pv --fault silent:0", 1},  // not identified
      {"write parOperationCode=517 parTankShape=3", 0},
      {"write parOperationCode=517 parEmptyCalibration=99", 1},  // above the sensor's range
      {"write parOperationCode=517 date=2023-13-45", 1},         // no day of the calendar
      {"write parOperationCode=517 date=2024-02-29", 0},
      {"write parOperationCode=517 parTankShape=3 --fault response:175=16", 1},
      {"run Reset_Config_changed_Flag --answer ok", 0},
      {"run ReadTableFromDevice_StdLin --set parLevelUllageMode=0 --fault silent:174", 1},
      {"read tag --device sim --retries 1", 0},  // device options after the subcommand
      {"run Restart_Device --abort-at 0", 2},
      {"--settings " + folder.string() + " read tag", 2},
      {"ui --port 70000", 2},
      {"read tag --device none", 2},
  };
  for (const auto& c : cases) {
    const auto r = run(kTool + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    if (c.exitCode != 2) {
      EXPECT_TRUE(json::accept(r.out)) << c.args;
    }
  }
  // A refused read leaves the value unread, never 0.
  const json unread = runJson("read tag --fault response:13=64", 1);
  EXPECT_TRUE(unread[0]["value"].is_null()) << unread.dump();
  // A refused write shows the device's value read back, not the refused one.
  const json refused = runJson("write parOperationCode=517 --show-codes --fault response:175=16", 1);
  EXPECT_EQ(refused[0]["written"], false);
  EXPECT_EQ(refused[0]["value"], 0) << refused[0].dump();
  EXPECT_TRUE(refused[0].contains("readBack"));
  EXPECT_NE(run(kTool + " run Restart_Device --abort-at 0").err.find("counted from 1"), std::string::npos);
}

// A server in a child process: started, used over loopback, stopped by
// SIGINT with a clean exit.
class Server {
 public:
  explicit Server(const std::string& protocolFlag, const std::vector<std::string>& options = {}) {
    log_ = std::filesystem::temp_directory_path() / ("qvrdd_serve_" + std::to_string(::getpid()) + ".log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {kTool, "serve", "--port", "0"};
    if (!protocolFlag.empty()) args.push_back(protocolFlag);
    args.insert(args.end(), options.begin(), options.end());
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

// The access codes are the device's own. A host whose settings make 1111
// the user code sends the write; the device, whose user code is 517,
// refuses it (16), and the host shows the device's value, not the refused
// one, and fails. --device-code gives the simulator other codes, in
// process and served.
TEST(QvrddDevice, TheDeviceRefusesACodeOfTheHostsSettingsOnly) {
  const auto settings = std::filesystem::temp_directory_path() / ("qvrdd_codes_" + std::to_string(::getpid()));
  std::ofstream(settings) << "user = 1111\n";
  const std::string host = "--settings " + settings.string() + " ";
  const json refused = runJson(host + "write parOperationCode=1111 parTankShape=3", 1);
  ASSERT_EQ(refused.size(), 2u) << refused.dump();
  EXPECT_EQ(refused[0]["responseCode"]["code"], 0) << "the device takes any code into parOperationCode";
  EXPECT_EQ(refused[1]["responseCode"]["code"], 16) << refused[1].dump();
  EXPECT_EQ(refused[1]["written"], false);
  EXPECT_NE(refused[1]["value"], 3) << refused[1].dump();

  const json taken = runJson(host + "write parOperationCode=1111 parTankShape=3 --device-code user=1111");
  EXPECT_EQ(taken[1]["value"], 3) << taken[1].dump();

  Server server("", {"--device-code", "user=1111"});
  ASSERT_FALSE(server.port().empty()) << "server did not start";
  const std::string served = host + "--device hart-ip://127.0.0.1:" + server.port() + " ";
  EXPECT_EQ(runJson(served + "write parOperationCode=1111 parTankShape=2")[1]["value"], 2);
  EXPECT_EQ(runJson("--device hart-ip://127.0.0.1:" + server.port() + " write parOperationCode=517 parTankShape=5",
                    1)[1]["responseCode"]["code"],
            16)
      << "the factory code no longer unlocks the served device";
  EXPECT_EQ(server.stop(), 0);
  std::filesystem::remove(settings);

  for (const char* wrong :
       {"read tag --device-code user", "read tag --device-code owner=1", "read tag --device-code user=70000",
        "run Restart_Device --device none --device-code user=1"})
    EXPECT_EQ(run(kTool + " " + wrong).exitCode, 2) << wrong;
}

// A served device refuses a date that is no date (day and month 0) with
// the code command 18 lists for it, keeps its date and goes on answering
// command 13 over HART-IP.
TEST(QvrddDevice, AServedDeviceRefusesADateThatIsNoDateAndKeepsAnswering) {
  const auto unlocked = std::filesystem::temp_directory_path() / ("qvrdd_unlocked_" + std::to_string(::getpid()));
  std::ofstream(unlocked) << R"({"values": {"parOperationCode": 517}})";
  Server server("", {"--data-set", unlocked.string()});
  ASSERT_FALSE(server.port().empty()) << "server did not start";
  const std::string device = "--device hart-ip://127.0.0.1:" + server.port() + " ";
  const json refused = runJson(device + "send write_tag_descriptor_date --set date=1900-00-00 --set tag=X", 1);
  EXPECT_EQ(refused["responseCode"]["code"], 6) << refused.dump();
  const json read = runJson(device + "send read_tag_descriptor_date");
  EXPECT_EQ(read["responseCode"]["code"], 0) << read.dump();
  EXPECT_EQ(read["stored"]["date"], "2024-01-15");
  EXPECT_EQ(read["stored"]["tag"], "QLR-SIM");
  EXPECT_EQ(server.stop(), 0);
  std::filesystem::remove(unlocked);
}

// ---- methods, upload and download ----

json stepsOf(const json& run, const std::string& kind) {
  json out = json::array();
  for (const auto& step : run["steps"])
    if (step["step"] == kind) out.push_back(step);
  return out;
}

TEST(QvrddDevice, RunShowsWhatAMethodDid) {
  const json aborted = runJson("run ReadTableFromDevice_StdLin --abort-at 3");
  EXPECT_TRUE(aborted["aborted"]);
  EXPECT_EQ(aborted["abortMethods"], json({"abort_ReadTableFromDevice_StdLin"}));
  EXPECT_EQ(stepsOf(aborted, "exchange").size(), 3u);
  EXPECT_EQ(aborted["changed"]["StatusCallback_StdLin"]["after"], 21);

  const json declined = runJson("run Restart_Device --answer abort");
  ASSERT_EQ(stepsOf(declined, "prompt").size(), 1u);
  EXPECT_EQ(stepsOf(declined, "prompt")[0]["answer"], "abort");
  EXPECT_EQ(stepsOf(declined, "exchange").size(), 0u);

  const json offline = runJson("run method_reread_Reset --device none");
  EXPECT_EQ(stepsOf(offline, "exchange")[0]["result"], "no device");

  const json traced = runJson("run setIsOnline --trace");
  EXPECT_EQ(traced["changed"]["IsOnline"]["after"], 1);
  std::size_t contextCalls = 0;
  for (const auto& call : traced["trace"]) contextCalls += call["on"] == "IDDMethodContext setIsOnline";
  EXPECT_EQ(contextCalls, 2u) << traced["trace"].dump();  // AssignInt, SaveValues

  EXPECT_EQ(run(kTool + " run NoSuchMethod").exitCode, 2);
  EXPECT_EQ(run(kTool + " run Restart_Device --answer maybe").exitCode, 2);
}

// The pre-download hook unlocks the device with 517 (02 05 on the wire).
TEST(QvrddDevice, RunMasksAccessCodesUnlessAskedToShowThem) {
  const std::string command = "run __QVR__pre_download --set parOperationCodeOffP=517 --trace";
  const std::string masked = runJson(command).dump();
  EXPECT_EQ(masked.find("517"), std::string::npos);
  EXPECT_EQ(masked.find("0205"), std::string::npos);
  EXPECT_NE(masked.find("\"parOperationCode_DIAGNOSTIC\":\"***\""), std::string::npos);
  const std::string shown = runJson(command + " --show-codes").dump();
  EXPECT_NE(shown.find("517"), std::string::npos);
  EXPECT_NE(shown.find("0205"), std::string::npos);
}

std::string writeTemp(const std::string& name, const json& content) {
  const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << content.dump(2);
  return path.string();
}

TEST(QvrddDevice, UploadAndDownloadCarryADataSetBetweenDevices) {
  // The in-process simulator with a configuration of its own is the source.
  const std::string configured = writeTemp(
      "qvrdd_configured", {{"values",
                            {{"parLevelUllageMode", 0},
                             {"tag", "TANK-9"},
                             {"parTankShape", 3},
                             {"parCustomerUnit", 57},
                             {"parTubeDiameter", 66.6},
                             {"parOutputDamping", 12.34}}},
                           {"table", {{{"level", 0.3}, {"volume", 1.7}}, {{"level", 5.55}, {"volume", 66.6}}}}});
  const json uploaded = runJson("upload --set parOperationCodeOffP=517 --data-set " + configured);
  EXPECT_EQ(uploaded["format"], "QVR data set");
  EXPECT_EQ(uploaded["table"][1]["level"], static_cast<double>(5.55f));
  const std::string dataSet = writeTemp("qvrdd_data_set", uploaded);

  // A served device with factory values takes it and gives it back.
  Server server("");
  ASSERT_FALSE(server.port().empty());
  const std::string device = "--device hart-ip://127.0.0.1:" + server.port() + " ";
  const json report = runJson(device + "download " + dataSet);
  EXPECT_FALSE(report.contains("stopped")) << report.dump();
  EXPECT_EQ(report["refused"], json::array());
  EXPECT_EQ(runJson(device + "upload --set parOperationCodeOffP=517"), uploaded);

  // A data set whose code would keep the device locked is refused before
  // anything is sent, saying how to give a code; given, it downloads.
  json locked = uploaded;
  locked["values"]["parOperationCodeOffP"]["value"] = 0;
  const std::string lockedFile = writeTemp("qvrdd_locked", locked);
  const auto stopped = run(kTool + " " + device + "download " + lockedFile);
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_NE(stopped.err.find("--set parOperationCodeOffP=CODE"), std::string::npos) << stopped.err;
  EXPECT_TRUE(stopped.out.empty());
  EXPECT_FALSE(runJson(device + "download " + lockedFile + " --set parOperationCodeOffP=517").contains("stopped"));
  EXPECT_EQ(server.stop(), 0);

  // A data set that does not fit is refused before any connection is made
  // (nothing listens on port 1).
  json future = uploaded;
  future["version"] = 2;
  const auto refused = run(kTool + " --device hart-ip://127.0.0.1:1 download " + writeTemp("qvrdd_future", future));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("data set format version 2 is unknown"), std::string::npos) << refused.err;
  EXPECT_TRUE(refused.out.empty());

  EXPECT_EQ(run(kTool + " upload --device none").exitCode, 2);
  for (const auto* name : {"qvrdd_configured", "qvrdd_data_set", "qvrdd_locked", "qvrdd_future"})
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                            (std::string(name) + "_" + std::to_string(::getpid()) + ".json"));
}

}  // namespace
