// A host session over the component and the simulated device: methods run
// as the host runs them (exchanges, prompts, aborts, masking), and upload
// and download of a data set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "session/data_set.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/variables.hpp"
#include "simulator/simulator.hpp"
#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;
namespace session = qvr::session;
using nlohmann::json;

// The component over a fresh host, attached to a simulator of its own.
struct Session {
  explicit Session(const json& start = json::object()) : sim(start), transport(sim) {
    session::identify(c.host, transport);
    session::attach(c.host, transport);
  }
  json run(const std::string& method, session::RunOptions options = {}) {
    return session::runMethod(c.host, c.model(), method, options);
  }
  host::Value value(const std::string& name) const { return c.host.value(name); }

  qvr::testing::Component c;
  qvr::simulator::Simulator sim;
  qvr::hart::InProcessTransport transport;
};

json exchanges(const json& run) {
  json out = json::array();
  for (const auto& s : run["steps"])
    if (s["step"] == "exchange") out.push_back(s);
  return out;
}

double asReal(const host::Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return std::nan("");
}

std::string line(const char* kind, int k) { return std::string(kind) + std::to_string(k); }
constexpr const char* kLevel = "LEInputLevelManual_1_";
constexpr const char* kVolume = "LE_InputVolume_1_";

// A table within the device's bounds, with values that single precision
// cannot hold exactly.
double levelAt(int k) { return 0.1 + 0.45 * k; }
json tableOf(int lines) {
  json table = json::array();
  for (int k = 0; k < lines; ++k) table.push_back({{"level", levelAt(k)}, {"volume", 3.1 * k}});
  return table;
}

TEST(Session, SendCommandWithoutTransactionTakesTransactionOneWhereThereAreSeveral) {
  Session s;
  s.c.set("parStartMappingRecord", std::int64_t{1});
  const json reread = exchanges(s.run("post_read_parStartMappingRecord"));
  ASSERT_EQ(reread.size(), 1u);
  EXPECT_EQ(reread[0]["command"], 174);
  EXPECT_EQ(reread[0]["transaction"], 1);
  EXPECT_TRUE(reread[0]["values"].contains("parActualError")) << reread.dump();

  // A command with one transaction uses it.
  s.sim.loadDataSet({{"status", {{"configurationChanged", true}}}});
  const json reset = exchanges(s.run("Reset_Config_changed_Flag"));
  ASSERT_EQ(reset.size(), 1u);
  EXPECT_EQ(reset[0]["command"], 38);
  EXPECT_EQ(reset[0]["transaction"], 0);
  EXPECT_FALSE(s.sim.configurationChanged());
}

TEST(Session, TableReadTakesEveryLineBitForBit) {
  Session s(json{{"table", tableOf(32)}, {"values", {{"parCustomerUnit", 57}}}});
  const json run = s.run("ReadTableFromDevice_StdLin");
  EXPECT_FALSE(run["aborted"]);
  const json sent = exchanges(run);
  ASSERT_EQ(sent.size(), 33u);
  for (int k = 0; k < 32; ++k) {
    const auto [level, volume] = s.sim.tableLine(k + 1);
    EXPECT_EQ(asReal(s.value(line(kLevel, k))), level) << k;
    EXPECT_EQ(asReal(s.value(line(kVolume, k))), volume) << k;
    // Lin2index goes out before it is saved: each request names its line.
    char index[5];
    std::snprintf(index, sizeof index, "%04X", 212 + k);
    const std::string request = sent[k + 1]["request"];
    EXPECT_EQ(request.substr(request.size() - 6, 4), index) << k;
  }
  EXPECT_EQ(s.value("parCustomerUnit"), host::Value(std::int64_t{57}));
  EXPECT_EQ(s.value("StatusCallback_StdLin"), host::Value(std::int64_t{8}));
  EXPECT_EQ(s.value("ProgressCallback_StdLin"), host::Value(std::int64_t{0}));
}

TEST(Session, TableReadAbortedAtLineFiveKeepsTheLinesBefore) {
  Session s(json{{"table", tableOf(32)}});
  session::RunOptions options;
  options.abortAt = 6;  // 1 reads the customer unit, 2 to 5 lines 1 to 4
  const json run = s.run("ReadTableFromDevice_StdLin", options);
  EXPECT_TRUE(run["aborted"]);
  EXPECT_EQ(run["abortMethods"], json({"abort_ReadTableFromDevice_StdLin"}));
  for (int k = 0; k < 32; ++k)
    EXPECT_EQ(asReal(s.value(line(kLevel, k))), k < 4 ? s.sim.tableLine(k + 1).first : 0.0) << k;
  EXPECT_EQ(s.value("StatusCallback_StdLin"), host::Value(std::int64_t{21}));
  EXPECT_EQ(s.value("ProgressCallback_StdLin"), host::Value(std::int64_t{0}));
  EXPECT_EQ(exchanges(run).back()["result"], "cancelled");
}

// The read aborts on communication failures and leaves a missing device to
// the host (SetNoDeviceHandling(0)); the write aborts on both.
TEST(Session, TableTransfersAbortOnTheFailuresTheirHandlingNames) {
  struct Case {
    const char* method;
    const char* fault;
    bool aborts;
  };
  const Case cases[] = {
      {"ReadTableFromDevice_StdLin", "comm-error:174", true},  {"ReadTableFromDevice_StdLin", "silent:174", false},
      {"ReadTableFromDevice_StdLin", "response:174=2", false}, {"ReadTableFromDevice_StdLin", "status:174=0xFF", false},
      {"WriteTableToDevice_StdLin", "silent:175", true},       {"WriteTableToDevice_StdLin", "comm-error:*", true},
  };
  for (const auto& c : cases) {
    Session s(json{{"values", {{"parOperationCode", 517}, {"parLevelUllageMode", 0}}}});
    s.sim.addFaults(c.fault);
    const json run = s.run(c.method);
    EXPECT_EQ(run["aborted"], c.aborts) << c.method << " " << c.fault;
    EXPECT_EQ(run["abortMethods"].size(), c.aborts ? 1u : 0u) << c.method << " " << c.fault;
  }
}

TEST(Session, TableWriteSwitchesModeAndWritesEveryLine) {
  Session s(json{{"values", {{"parOperationCode", 517}, {"parLevelUllageMode", 3}}}});
  for (int k = 0; k < 32; ++k) {
    s.c.set(line(kLevel, k), 0.5 * k);
    s.c.set(line(kVolume, k), 3.0 * k);
  }
  s.c.set("parCustomerUnit", std::int64_t{57});
  const json run = s.run("WriteTableToDevice_StdLin");
  EXPECT_FALSE(run["aborted"]) << run["steps"].dump();
  EXPECT_EQ(s.sim.value("parLevelUllageMode"), host::Value(std::int64_t{2}));
  EXPECT_EQ(s.sim.value("parLinearisation"), host::Value(std::int64_t{4}));
  for (int k = 0; k < 32; ++k) EXPECT_EQ(s.sim.tableLine(k + 1), std::make_pair(0.5 * k, 3.0 * k)) << k;
  EXPECT_EQ(s.value("StatusCallback_StdLin"), host::Value(std::int64_t{10}));

  // A locked device keeps its table: the switch to manual entry is refused.
  Session locked;
  locked.c.set(line(kLevel, 0), 3.0);
  locked.run("WriteTableToDevice_StdLin");
  EXPECT_EQ(locked.sim.tableLine(1).first, 0.0);
  EXPECT_EQ(locked.value("StatusCallback_StdLin"), host::Value(std::int64_t{21}));
}

TEST(Session, PromptsAnswerTheScriptAndResponseStatusShowsTheText) {
  for (const auto answer : {session::parseAnswer("ok"), session::parseAnswer("abort")}) {
    Session s;
    session::RunOptions options;
    options.answers = {answer};
    const json run = s.run("Restart_Device", options);
    ASSERT_GE(run["steps"].size(), 2u);
    EXPECT_EQ(run["steps"][1]["step"], "prompt");
    EXPECT_EQ(run["steps"][1]["text"].get<std::string>().rfind("Attention !", 0), 0u);
    EXPECT_EQ(s.sim.restarts(), answer == qvr::refhost::Answer::Ok ? 1u : 0u);
    EXPECT_EQ(run["aborted"], answer == qvr::refhost::Answer::Abort);
  }
  EXPECT_THROW(session::parseAnswer("yes"), std::invalid_argument);

  for (const bool refused : {false, true}) {
    Session s;
    if (refused) s.sim.addFaults("response:38=6");
    const json run = s.run("__QVR__ResetCCFMethod");
    json shown = json::array();
    for (const auto& step : run["steps"])
      if (step["step"] == "response status") shown.push_back(step);
    ASSERT_EQ(shown.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(shown[0]["code"], 6);
      EXPECT_EQ(shown[0]["text"], "Field device specific error");
    }
  }
}

TEST(Session, AccessCodesAreMaskedUnlessShown) {
  for (const bool show : {false, true}) {
    Session s;
    s.c.set("parOperationCodeOffP", std::int64_t{517});
    session::RunOptions options;
    options.showCodes = show;
    options.trace = true;
    const json run = s.run("__QVR__pre_download", options);
    const json masked = show ? json(517) : json("***");
    bool assigned = false, unlocked = false, traced = false;
    for (const auto& step : run["steps"]) {
      if (step["step"] == "assign" && step["variable"] == "parOperationCode_DIAGNOSTIC") {
        EXPECT_EQ(step["value"], masked);
        assigned = true;
      }
      if (step["step"] == "exchange" && step["command"] == 175) {
        const std::string request = step["request"];
        // 517 is 02 05 on the wire.
        EXPECT_EQ(request.find("0205") != std::string::npos, show) << request;
        EXPECT_EQ(request.find("**") != std::string::npos, !show) << request;
        EXPECT_EQ(step["values"]["parOperationCode_DIAGNOSTIC"], masked);
        unlocked = true;
      }
    }
    for (const auto& call : run["trace"])
      if (call["op"] == "AssignLong" && call["args"][0] == "parOperationCode_DIAGNOSTIC") {
        EXPECT_EQ(call["args"][1], masked);
        traced = true;
      }
    EXPECT_TRUE(assigned && unlocked && traced) << run.dump();
    EXPECT_EQ(run["changed"]["parOperationCode_DIAGNOSTIC"]["after"], masked);
  }
}

TEST(Session, UnknownMethodsAndHostFailures) {
  Session s;
  EXPECT_THROW(s.run("restart_device"), std::invalid_argument);
  s.c.set("parStartMappingRecord", std::string("text"));
  const json run = s.run("post_read_parStartMappingRecord");
  EXPECT_EQ(run["error"], "parStartMappingRecord holds text, not a number");
}

TEST(Session, WithoutADeviceEveryExchangeFindsNone) {
  Session s;
  session::detach(s.c.host);
  const json run = s.run("method_reread_Reset");
  EXPECT_EQ(exchanges(run)[0]["result"], "no device");
  EXPECT_FALSE(run["aborted"]);      // no device is not an abort unless the method asks
  EXPECT_EQ(s.sim.exchanges(), 1u);  // command 0 only
}

// ---- data sets ----

session::TransferSettings settings() {
  const auto kernel = qvr::testing::newKernelInformation();
  const auto identity = session::identityFromServerName(kernel->ServerName());
  EXPECT_TRUE(identity);
  session::TransferSettings s;
  s.uploadMenu = kernel->StdMenuEntry(1);
  s.description = identity.value_or(session::Identity{});
  return s;
}

// A device that differs from the factory in many settings and holds a table.
json configuredDevice() {
  return {{"values",
           {{"parLevelUllageMode", 2},
            {"tag", "TANK-7"},
            {"descriptor", "NORTH FARM"},
            {"message", "FILLED WITH WATER"},
            {"date", "2023-05-01"},
            {"parTankShape", 2},
            {"parEmptyCalibration", 15.123},
            {"parOutputDamping", 7.7},
            {"parLinearisation", 4},
            {"parCustomerUnit", 57},
            {"parMaxVolume", 100}}},
          {"table", tableOf(32)}};
}

json uploadFrom(qvr::simulator::Simulator& sim, std::int64_t storedCode = 517) {
  qvr::testing::Component c;
  c.set("parOperationCodeOffP", storedCode);  // the host's own value goes into the data set
  qvr::hart::InProcessTransport transport(sim);
  return session::upload(c.host, c.model(), transport, settings());
}

json downloadTo(qvr::simulator::Simulator& sim, const json& dataSet) {
  qvr::testing::Component c;
  const auto set = session::checkDataSet(c.host, dataSet, settings());
  qvr::hart::InProcessTransport transport(sim);
  json report = session::download(c.host, c.model(), transport, set, settings());
  report["DownloadActive"] = session::shownValue("DownloadActive", c.host.value("DownloadActive"), true);
  return report;
}

TEST(Session, DownloadThenUploadGivesBackTheSameDataSet) {
  qvr::simulator::Simulator configured(configuredDevice());
  const json uploaded = uploadFrom(configured);
  EXPECT_EQ(uploaded["device"],
            json({{"manufacturer_id", 154}, {"device_type", 15}, {"device_revision", 4}, {"device_id", 1234567}}));
  EXPECT_EQ(uploaded["values"]["parEmptyCalibration"],
            json({{"type", "float"}, {"value", static_cast<double>(15.123f)}}));
  EXPECT_EQ(uploaded["values"]["tag"], json({{"type", "text"}, {"value", "TANK-7"}}));
  EXPECT_EQ(uploaded["values"]["date"], json({{"type", "date"}, {"value", "2023-05-01"}}));
  ASSERT_EQ(uploaded["table"].size(), 32u);
  EXPECT_EQ(uploaded["table"][3]["level"], static_cast<double>(static_cast<float>(levelAt(3))));
  // Written and read back as text, floats stay the same bits.
  const json text = json::parse(uploaded.dump());
  EXPECT_EQ(text, uploaded);

  qvr::simulator::Simulator factory;
  const json report = downloadTo(factory, text);
  EXPECT_FALSE(report.contains("stopped")) << report["stopped"];
  EXPECT_EQ(report["refused"], json::array());
  EXPECT_EQ(report["DownloadActive"], 0);
  EXPECT_EQ(factory.value("parOperationCode"), host::Value(std::int64_t{0}));  // locked again
  EXPECT_EQ(uploadFrom(factory), uploaded);
}

TEST(Session, DownloadStopsWithTheTextOfAbortProcess) {
  qvr::simulator::Simulator configured(configuredDevice());
  struct Case {
    const char* what;
    std::int64_t storedCode;
    json device;
    const char* text;
  };
  const Case cases[] = {
      {"locked", 0, json::object(), "Download aborted, device is locked. "},
      {"WHG mode", 517, {{"values", {{"parOperationMode", 1}}}}, "Download aborted, device is in WHG Mode."},
  };
  for (const auto& c : cases) {
    qvr::simulator::Simulator sim(c.device);
    const json report = downloadTo(sim, uploadFrom(configured, c.storedCode));
    EXPECT_EQ(report["stopped"], c.text) << c.what;
    EXPECT_EQ(report["writes"], json::array()) << c.what;
    EXPECT_NE(sim.value("parTankShape"), host::Value(std::int64_t{2})) << c.what;
  }
}

TEST(Session, DataSetsThatDoNotFitAreRefused) {
  qvr::simulator::Simulator configured(configuredDevice());
  const json good = uploadFrom(configured);
  using Change = std::function<void(json&)>;
  struct Case {
    Change change;
    const char* says;
  };
  const Case cases[] = {
      {[](json& d) { d.erase("format"); }, "not a data set"},
      {[](json& d) { d["version"] = 2; }, "version 2 is unknown"},
      {[](json& d) { d["device"]["device_type"] = 16; }, "another device"},
      {[](json& d) { d["device"]["manufacturer_id"] = "154"; }, "manufacturer_id"},
      {[](json& d) {
         d["values"]["noSuchVariable"] = {{"type", "float"}, {"value", 1}};
       },
       "noSuchVariable is not"},
      {[](json& d) { d["values"]["parTankShape"]["type"] = "float"; }, "parTankShape has the type enumerated"},
      {[](json& d) { d["values"]["parTankShape"] = 2; }, "parTankShape: an entry is"},
      {[](json& d) { d["values"]["parTankShape"]["value"] = 2.5; }, "parTankShape cannot hold 2.5"},
      {[](json& d) { d["values"]["parTankShape"]["value"] = 256; }, "parTankShape cannot hold 256"},
      {[](json& d) { d["values"]["parOperationCodeOffP"]["value"] = 70000; }, "parOperationCodeOffP cannot hold"},
      {[](json& d) { d["values"]["parOperationCodeOffP"]["value"] = -1; }, "parOperationCodeOffP cannot hold"},
      {[](json& d) { d["values"]["tag"]["value"] = "TOO LONG TAG"; }, "tag cannot hold"},
      {[](json& d) { d["values"]["tag"]["value"] = "T~"; }, "tag cannot hold"},
      {[](json& d) { d["values"]["date"]["value"] = "1st of May"; }, "date cannot hold"},
      {[](json& d) { d["values"]["date"]["value"] = "2023-13-45"; }, "date cannot hold"},
      {[](json& d) { d["values"]["date"]["value"] = "2023-02-29"; }, "date cannot hold"},
      {[](json& d) { d["values"]["date"]["value"] = "1899-12-31"; }, "date cannot hold"},
      {[](json& d) { d["values"]["parEmptyCalibration"]["value"] = 1e39; }, "parEmptyCalibration cannot hold"},
      {[](json& d) { d["values"]["parEmptyCalibration"]["value"] = "high"; }, "parEmptyCalibration cannot hold"},
      {[](json& d) { d["table"].erase(31); }, "32 lines"},
      {[](json& d) { d["table"][4]["volume"] = "full"; }, "table line 5 volume"},
  };
  qvr::testing::Component c;
  for (const auto& k : cases) {
    json changed = good;
    k.change(changed);
    try {
      session::checkDataSet(c.host, changed, settings());
      ADD_FAILURE() << "accepted: " << k.says;
    } catch (const session::DataSetRefused& e) {
      EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
    }
  }
  // What the description's types accept passes: the special floats too.
  json special = good;
  special["values"]["parEmptyCalibration"]["value"] = "nan";
  special["table"][0]["level"] = "-inf";
  EXPECT_NO_THROW(session::checkDataSet(c.host, special, settings()));
  EXPECT_FALSE(session::identityFromServerName("OTHER.dll"));
}

// An upload reads every value once: what a reply already brought (the
// identity of command 0, a hook's read, the other values of command 13) is
// not asked again.
TEST(Session, AnUploadSendsNoRequestTwice) {
  struct Recording final : qvr::hart::Transport {
    explicit Recording(qvr::hart::Slave& s) : inner(s) {}
    std::optional<qvr::hart::Bytes> exchange(std::span<const std::uint8_t> request) override {
      sent.emplace_back(request.begin(), request.end());
      return inner.exchange(request);
    }
    qvr::hart::InProcessTransport inner;
    std::vector<qvr::hart::Bytes> sent;
  };
  qvr::simulator::Simulator sim(configuredDevice());
  Recording transport(sim);
  qvr::testing::Component c;
  session::upload(c.host, c.model(), transport, settings());
  // Requests as strings: a set of byte vectors makes GCC 12 at -O3 warn
  // falsely (-Wstringop-overread) in the vectors' comparison.
  std::set<std::string> once;
  for (const auto& request : transport.sent) once.emplace(request.begin(), request.end());
  EXPECT_EQ(once.size(), transport.sent.size());
  EXPECT_GT(transport.sent.size(), 100u);  // the parameters and the table were read
}

// A hook's exchange that fails without aborting the hook (its handling
// lets "no device" pass) is no success: the upload fails and the download
// stops, saying which hook and which command.
TEST(Session, AHookWhoseExchangeFailedIsNoSuccess) {
  qvr::simulator::Simulator silent(configuredDevice());
  silent.addFaults("silent:174");
  try {
    uploadFrom(silent);
    ADD_FAILURE() << "the upload succeeded";
  } catch (const session::TransferError& e) {
    EXPECT_NE(std::string(e.what()).find("__QVR__init_upload: command 174"), std::string::npos) << e.what();
  }
  qvr::simulator::Simulator configured(configuredDevice());
  qvr::simulator::Simulator refusing;
  refusing.addFaults("response:174=6");
  const json report = downloadTo(refusing, uploadFrom(configured));
  ASSERT_TRUE(report.contains("stopped")) << report.dump();
  EXPECT_NE(report["stopped"].get<std::string>().find("__QVR__init_download: command 174"), std::string::npos)
      << report["stopped"];
  EXPECT_EQ(report["writes"], json::array());
}

TEST(Session, AnUploadCarriesTheAccessCodeItWasGiven) {
  qvr::simulator::Simulator sim(configuredDevice());
  qvr::testing::Component c;
  qvr::hart::InProcessTransport transport(sim);
  auto withCode = settings();
  withCode.dataSetCode = 729;
  const json set = session::upload(c.host, c.model(), transport, withCode);
  EXPECT_EQ(set["values"][session::kDataSetCode]["value"], 729);
  EXPECT_TRUE(session::unlocks(729));
  EXPECT_FALSE(session::unlocks(0));
}

// A download that stops midway (the device stops answering, then answers
// again) still locks the device again and says what was written.
TEST(Session, ADownloadStoppedMidwayRestoresTheAccessCode) {
  qvr::simulator::Simulator configured(configuredDevice());
  const json uploaded = uploadFrom(configured);
  auto downloadWith = [&](std::vector<std::string> faults, session::Device** used, json* report) {
    session::DeviceOptions options;
    options.faults = std::move(faults);
    auto device = std::make_unique<session::Device>(options);
    qvr::testing::Component c;
    const auto set = session::checkDataSet(c.host, uploaded, settings());
    auto s = settings();
    s.reconnect = [&] { return device->reconnect(c.host).ok(); };
    *report = session::download(c.host, c.model(), *device->transport(), set, s);
    *used = device.get();
    return device;
  };
  json whole;
  session::Device* device = nullptr;
  auto first = downloadWith({}, &device, &whole);
  const std::size_t exchanges = device->simulator()->exchanges();
  ASSERT_FALSE(whole.contains("stopped")) << whole["stopped"];
  ASSERT_GT(whole["written"].size(), 10u);

  // Four requests in a row unanswered in the middle of the writes: the
  // request and its three retries.
  const std::size_t k = exchanges / 2;
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < 4; ++i) faults.push_back("fail-exchange:" + std::to_string(k + i));
  json stopped;
  auto second = downloadWith(faults, &device, &stopped);
  ASSERT_TRUE(stopped.contains("stopped")) << stopped.dump();
  EXPECT_NE(stopped["stopped"].get<std::string>().find("did not answer"), std::string::npos);
  EXPECT_TRUE(stopped["restored"]);
  EXPECT_EQ(device->simulator()->value("parOperationCode"), host::Value(std::int64_t{0}));  // locked again
  EXPECT_FALSE(stopped["written"].empty());
  EXPECT_FALSE(stopped["notWritten"].empty());
  EXPECT_EQ(stopped["written"].size() + stopped["notWritten"].size(), whole["written"].size());
  for (const auto& name : stopped["written"])
    EXPECT_EQ(device->simulator()->value(name.get<std::string>()), configured.value(name.get<std::string>())) << name;

  // Every value written, but the post-download hook unanswered: whether
  // the device is locked again is not known, and the report says so.
  faults.clear();
  for (std::size_t i = 0; i < 4; ++i) faults.push_back("fail-exchange:" + std::to_string(exchanges - 1 + i));
  json lastHookFailed;
  auto third = downloadWith(faults, &device, &lastHookFailed);
  ASSERT_TRUE(lastHookFailed.contains("stopped")) << lastHookFailed.dump();
  EXPECT_EQ(lastHookFailed["stopped"].get<std::string>().rfind("__QVR__post_download", 0), 0u)
      << lastHookFailed["stopped"];
  EXPECT_EQ(lastHookFailed["written"], whole["written"]);
  EXPECT_EQ(lastHookFailed["restored"], false) << lastHookFailed.dump();
}

// A download cancelled between exchanges ends as one that stopped there:
// the exchange in hand completes, nothing more is sent but what locks the
// device again, and only what the device confirmed is called written. A
// cancel before anything was unlocked ends the hook in hand in abort and
// sends nothing more.
TEST(Session, ADownloadCancelledBetweenExchangesSaysWhatTheDeviceTook) {
  qvr::simulator::Simulator configured(configuredDevice());
  const json uploaded = uploadFrom(configured);
  struct Case {
    const char* where;  // cancelled as the progress tells this
    int occurrence;     // the how-many-th time it tells it
    bool unlocked;      // the device had been unlocked: the post hook locks it again
  };
  const Case cases[] = {
      {"writing ", 5, true},
      {"__QVR__init_download", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    qvr::simulator::Simulator sim;
    qvr::testing::Component component;
    const auto set = session::checkDataSet(component.host, uploaded, settings());
    session::Cancellation cancel;
    auto s = settings();
    s.cancel = &cancel;
    int seen = 0;
    std::size_t lastStep = 0;
    s.progress = [&](const session::TransferProgress& at) {
      EXPECT_GE(at.step, lastStep) << at.doing;  // the bar never goes back
      EXPECT_LE(at.step, at.of) << at.doing;
      lastStep = at.step;
      if (at.doing.rfind(c.where, 0) == 0 && ++seen == c.occurrence) cancel.request();
    };
    qvr::hart::InProcessTransport transport(sim);
    const json report = session::download(component.host, component.model(), transport, set, s);

    EXPECT_EQ(report["stopped"], session::kCancelledByUser);
    EXPECT_EQ(report["cancelled"], true);
    json hooks = json::array();
    for (const auto& hook : report["hooks"]) hooks.push_back(hook["method"]);
    EXPECT_EQ(sim.value("parOperationCode"), host::Value(std::int64_t{0}));  // locked, as before
    if (!c.unlocked) {
      EXPECT_EQ(hooks, json({"__QVR__init_download"}));
      EXPECT_TRUE(report["hooks"][0]["aborted"]);
      EXPECT_EQ(report["writes"], json::array());
      EXPECT_EQ(sim.value("parTankShape"), qvr::simulator::Simulator().value("parTankShape"));
      continue;
    }
    EXPECT_EQ(hooks, json({"__QVR__init_download", "__QVR__pre_download", "__QVR__post_download"}));
    EXPECT_FALSE(report["hooks"].back()["aborted"]);
    EXPECT_TRUE(report["restored"]);
    // The write in hand when the cancel came was the last one sent.
    EXPECT_EQ(report["writes"].size(), static_cast<std::size_t>(c.occurrence));
    ASSERT_FALSE(report["notWritten"].empty());
    for (const auto& name : report["written"])
      EXPECT_EQ(sim.value(name.get<std::string>()), configured.value(name.get<std::string>())) << name;
    for (const auto& name : report["notWritten"])
      EXPECT_FALSE(component.host.fromDevice(name.get<std::string>())) << name;
  }
}

// An upload cancelled in the middle of the table's lines gives no data set;
// uncancelled, its progress counts every part up to the last.
TEST(Session, AnUploadCancelledGivesNoDataSet) {
  qvr::simulator::Simulator sim(configuredDevice());
  session::Cancellation cancel;
  auto s = settings();
  s.dataSetCode = 517;
  s.cancel = &cancel;
  std::vector<session::TransferProgress> told;
  bool cancelAtLine5 = true;
  s.progress = [&](const session::TransferProgress& at) {
    told.push_back(at);
    if (cancelAtLine5 && at.doing == "__QVR__pre_upload: table line 5") cancel.request();
  };
  {
    qvr::testing::Component c;
    qvr::hart::InProcessTransport transport(sim);
    const std::size_t before = sim.exchanges();
    EXPECT_THROW(session::upload(c.host, c.model(), transport, s), session::TransferCancelled);
    EXPECT_EQ(told.back().doing, "__QVR__pre_upload: table line 5");
    // Line 5 was the last exchange: line 6 was never sent.
    EXPECT_TRUE(c.host.fromDevice(line(kLevel, 4)));
    EXPECT_FALSE(c.host.fromDevice(line(kLevel, 5)));
    EXPECT_GT(sim.exchanges(), before);
  }
  told.clear();
  cancel.clear();
  cancelAtLine5 = false;
  qvr::testing::Component c;
  qvr::hart::InProcessTransport transport(sim);
  const json set = session::upload(c.host, c.model(), transport, s);
  ASSERT_EQ(set["table"].size(), 32u);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().step + 1, told.back().of);  // the post-upload hook is the last part
  EXPECT_EQ(told.back().what, "upload");
}

// Writing one value through a command that carries others sends the
// device's own values for those, never blanks or zeros.
TEST(Session, AWriteKeepsTheOtherValuesOfItsCommand) {
  Session s(configuredDevice());
  s.sim.setValue("parOperationCode", std::int64_t{517});
  s.c.set("tag", std::string("NEW-TAG"));
  const auto t = session::writeVariable(s.c.host, s.transport, "tag");
  ASSERT_TRUE(t.succeeded()) << t.failure();
  ASSERT_EQ(t.readFirst.size(), 1u);  // command 13 brought descriptor and date
  EXPECT_EQ(t.readFirst[0].number, 13);
  EXPECT_EQ(s.sim.value("tag"), host::Value(std::string("NEW-TAG")));
  EXPECT_EQ(s.sim.value("descriptor"), host::Value(std::string("NORTH FARM")));
  EXPECT_EQ(s.sim.value("date"), host::Value(std::string("2023-05-01")));
  EXPECT_TRUE(s.c.host.fromDevice("tag"));

  // The device does not answer the read first: nothing is written.
  Session lost(configuredDevice());
  lost.sim.addFaults("silent:13");
  lost.c.set("tag", std::string("NEW-TAG"));
  const auto notSent = session::writeVariable(lost.c.host, lost.transport, "tag");
  EXPECT_FALSE(notSent.succeeded());
  EXPECT_TRUE(notSent.result.request.empty());
  EXPECT_NE(notSent.failure().find("not sent"), std::string::npos) << notSent.failure();
  EXPECT_EQ(lost.sim.value("tag"), host::Value(std::string("TANK-7")));
}

// A reconnect that finds another device says so and keeps nothing of the
// old one; one that finds the same device keeps what it knew.
TEST(Session, AReconnectToAnotherDeviceDropsTheOldValues) {
  for (const bool other : {true, false}) {
    session::Device device(session::DeviceOptions{});
    qvr::testing::Component c;
    ASSERT_TRUE(session::identifyDevice(c.host, *device.transport()).ok());
    session::readVariable(c.host, *device.transport(), "tag");
    ASSERT_TRUE(c.host.fromDevice("tag"));
    if (other) c.host.setValue("device_id", std::int64_t{42});  // as if another device had answered before
    const auto again = device.reconnect(c.host);
    ASSERT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(again.otherDevice, other);
    EXPECT_EQ(c.host.fromDevice("tag"), !other);
    if (other) {
      EXPECT_NE(again.message.find("another device"), std::string::npos) << again.message;
    }
    EXPECT_TRUE(c.host.fromDevice("device_id"));
    EXPECT_EQ(device.connection(), session::Connection::Online);
  }
}

// A refusal stores nothing: the value stays the host's, not the device's.
TEST(Session, ARefusedReplyStoresNothing) {
  struct Case {
    const char* fault;
    bool stored;
  };
  const Case cases[] = {{"response:13=64", false}, {"response:13=6", false}, {"", true}};
  for (const auto& k : cases) {
    Session s(configuredDevice());
    if (*k.fault) s.sim.addFaults(k.fault);
    s.c.set("tag", std::string("HOST"));
    const auto t = session::readVariable(s.c.host, s.transport, "tag");
    EXPECT_EQ(t.succeeded(), k.stored) << k.fault;
    EXPECT_EQ(s.c.host.fromDevice("tag"), k.stored) << k.fault;
    EXPECT_EQ(s.value("tag"), host::Value(std::string(k.stored ? "TANK-7" : "HOST"))) << k.fault;
  }
}

// What the rules of a variable read is read from the device first: the
// calibration's range follows the sensor's measuring distance.
TEST(Session, TheValuesARuleReadsComeFromTheDevice) {
  Session s;
  const auto deps = session::dependencies(s.c.host, "parEmptyCalibration");
  EXPECT_TRUE(deps.count("parAbsMaxMessDist"));
  std::set<std::string> tried;
  const auto reads = session::readDependencies(s.c.host, s.transport, "parEmptyCalibration", tried);
  EXPECT_TRUE(s.c.host.fromDevice("parAbsMaxMessDist"));
  EXPECT_FALSE(reads.empty());
  auto var = session::computedVariable(s.c.host, "parEmptyCalibration");
  ASSERT_TRUE(var->type->maxValue.count(0));
  EXPECT_GT(var->type->maxValue.at(0), 0);
  // Once per session.
  EXPECT_TRUE(session::readDependencies(s.c.host, s.transport, "parEmptyCalibration", tried).empty());
}

}  // namespace
