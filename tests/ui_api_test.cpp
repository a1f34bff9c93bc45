// The browser host's JSON interface without HTTP: the handlers over the
// component, the reference host and the in-process simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "host/component.hpp"
#include "session/values.hpp"
#include "simulator/simulator.hpp"
#include "support/fixture.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "ui/device_words.hpp"

namespace {

using nlohmann::json;
using qvr::ui::App;
using qvr::ui::AppOptions;
using qvr::ui::Request;
using qvr::ui::Response;

AppOptions componentOptions() {
  AppOptions o;
  o.makeModel = qvr::testing::newDataModel;
  o.kernelInformation = qvr::testing::newKernelInformation();
  return o;
}

Response get(App& app, const std::string& path, std::map<std::string, std::string> params = {}) {
  return app.handle({"GET", path, std::move(params), ""});
}
Response post(App& app, const std::string& path, const json& body) {
  return app.handle({"POST", path, {}, body.dump()});
}

// Polls the method state until `done` holds (or a few seconds pass).
json pollUntil(App& app, const std::function<bool(const json&)>& done) {
  json state;
  for (int i = 0; i < 500; ++i) {
    state = get(app, "/api/method").body;
    if (done(state)) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "method state never reached: " << state.dump();
  return state;
}
bool ended(const json& state) { return !state["running"].get<bool>() && !state["result"].is_null(); }
bool prompting(const json& state) { return !state["prompt"].is_null(); }

json entryOf(const json& menu, const std::string& name) {
  for (const auto& e : menu["entries"])
    if (e["name"] == name) return e;
  ADD_FAILURE() << name << " is not an entry of " << menu["name"];
  return {};
}

class UiApi : public ::testing::Test {
 protected:
  void SetUp() override { app = std::make_unique<App>(componentOptions()); }
  void write(const std::string& name, const json& value) {
    const Response r = post(*app, "/api/write", {{"name", name}, {"value", value}});
    ASSERT_EQ(r.status, 200) << name << "=" << value << ": " << r.body.dump();
  }
  void unlock() { write("parOperationCode", 517); }
  std::unique_ptr<App> app;
};

TEST_F(UiApi, TreeStartsAtRootMenuWithCalibration) {
  const Response r = get(*app, "/api/tree", {{"lang", "de"}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["name"], "root_menu");
  bool found = false;
  std::function<void(const json&)> walk = [&](const json& node) {
    found = found || node["name"] == "CALIBRATION";
    if (node.contains("children"))
      for (const auto& c : node["children"]) walk(c);
  };
  walk(r.body);
  EXPECT_TRUE(found);
}

TEST_F(UiApi, WriteReachesTheDeviceAndRereadsTheRefreshedVariables) {
  unlock();
  const Response before = post(*app, "/api/read", {{"name", "parTankShape"}});
  ASSERT_EQ(before.status, 200) << before.body.dump();
  ASSERT_NE(before.body["transfer"]["stored"]["parTankShape"], 3);

  const Response w = post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 3}});
  ASSERT_EQ(w.status, 200) << w.body.dump();
  EXPECT_EQ(w.body["transfer"]["responseCode"]["code"], 0);
  EXPECT_EQ(w.body["variable"]["value"]["display"], "stilling well");
  EXPECT_EQ(w.body["refreshed"],
            json({"parPlausibilityFunction", "parDishBottomDetection", "parFirstEchoFactor", "parFefThreshold"}));

  const Response after = post(*app, "/api/read", {{"name", "parTankShape"}});
  ASSERT_EQ(after.status, 200);
  EXPECT_EQ(after.body["transfer"]["stored"]["parTankShape"], 3);  // the device's own value
}

// Every read the page causes is a host's read: the customer unit's
// post-read action copies it into the table's own unit, so the table editor
// shows the device's unit once the page has connected.
TEST_F(UiApi, ReadsRunTheVariablesReadActions) {
  const json table = get(*app, "/api/table").body;
  const json unit = get(*app, "/api/variable", {{"name", "parCustomerUnit"}}).body;
  EXPECT_EQ(table["volumeUnit"], unit["value"]["display"]);
  EXPECT_NE(table["volumeUnit"], "0");

  const Response read = post(*app, "/api/read", {{"name", "parCustomerUnit"}});
  ASSERT_EQ(read.status, 200) << read.body.dump();
  ASSERT_EQ(read.body["actions"].size(), 1u);
  EXPECT_EQ(read.body["actions"][0]["method"], "m_CustomerUnit_CopyLocalToDevice");
}

// An access code reaches the device but never the page: not as a value,
// not in the stored values, not in the bytes of request and reply.
TEST_F(UiApi, AccessCodesAreNeverShown) {
  const Response w = post(*app, "/api/write", {{"name", "parOperationCode"}, {"value", 517}});
  ASSERT_EQ(w.status, 200) << w.body.dump();
  EXPECT_EQ(w.body["variable"]["value"]["raw"], "***");
  EXPECT_EQ(w.body["variable"]["value"]["masked"], true);
  EXPECT_EQ(w.body["transfer"]["responseCode"]["code"], 0);  // the device took it
  const std::string shown = w.body.dump() + get(*app, "/api/variable", {{"name", "parOperationCode"}}).body.dump() +
                            post(*app, "/api/read", {{"name", "parOperationCode"}}).body.dump();
  EXPECT_EQ(shown.find("517"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("0205"), std::string::npos) << "the code's bytes (517 = 02 05) in a frame";
  EXPECT_EQ(post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 3}}).status, 200);  // unlocked
}

// A download says after each hook what __QVR__abort_process holds, in
// words. A data set whose access code does not unlock is not sent at all:
// the page is asked for a code. A download the hooks stop is an error with
// the hooks' verdicts and what the device holds of what was written.
TEST_F(UiApi, DownloadShowsEachHooksVerdict) {
  json set = post(*app, "/api/upload", {{"accessCode", 517}}).body["dataSet"];
  ASSERT_TRUE(set.contains("values")) << set.dump();
  using Verdicts = std::vector<std::pair<std::string, std::string>>;
  auto download = [&](const json& body, int status) {
    const Response r = post(*app, "/api/download", body);
    EXPECT_EQ(r.status, status) << r.body.dump();
    Verdicts verdicts;
    for (const auto& v : r.body.value("verdicts", json::array())) verdicts.emplace_back(v["hook"], v["verdict"]);
    return std::make_pair(verdicts, r.body);
  };
  EXPECT_EQ(download(set, 200).first, (Verdicts{{"__QVR__init_download", "Continue"},
                                                {"__QVR__pre_download", "Continue"},
                                                {"__QVR__post_download", "Continue"}}));

  auto* simulator = app->device()->simulator();
  const auto sent = simulator->exchanges();
  set["values"]["parOperationCodeOffP"]["value"] = 0;
  const auto [none, needsCode] = download(set, 400);
  EXPECT_EQ(needsCode["needsCode"], true) << needsCode.dump();
  EXPECT_EQ(simulator->exchanges(), sent) << "a data set that cannot unlock reached the device";
  // The code given with the data set unlocks.
  EXPECT_EQ(download({{"dataSet", set}, {"accessCode", 517}}, 200).first.size(), 3u);

  // In WHG mode the init hook stops the download: refused, with the verdict.
  simulator->setValue("parOperationMode", std::int64_t{1});
  const auto [whg, stopped] = download({{"dataSet", set}, {"accessCode", 517}}, 422);
  ASSERT_FALSE(whg.empty());
  EXPECT_EQ(whg[0].first, "__QVR__init_download");
  EXPECT_NE(stopped["error"].get<std::string>().find("stopped"), std::string::npos) << stopped.dump();
  EXPECT_TRUE(stopped["report"].contains("stopped")) << stopped.dump();
  EXPECT_TRUE(stopped.contains("readBack")) << stopped.dump();
}

// A stored data set compared with the device: one row per value with the
// file's and the device's value, differences marked, a value the device
// refuses "not read" (never 0); the chosen values alone go in through the
// download (its hooks and report), and the comparison after it is the
// device's.
TEST(UiApiDevice, ACompareMarksDifferencesAndWritesOnlyTheChosenValues) {
  // Level in the customer unit: the download hooks carry the table.
  const auto start = std::filesystem::temp_directory_path() / "ui_api_test_compare_start.json";
  std::ofstream(start) << json{{"values", {{"parLevelUllageMode", 0}}}}.dump();
  const auto options = [&] {
    AppOptions o = componentOptions();
    o.device.dataSet = start.string();
    return o;
  };
  // Uploaded in another session: this one has read nothing but what
  // connecting reads.
  json set;
  {
    App other(options());
    set = post(other, "/api/upload", {{"accessCode", 517}}).body["dataSet"];
  }
  ASSERT_TRUE(set.contains("values")) << set.dump();
  auto app = std::make_unique<App>(options());
  std::filesystem::remove(start);
  auto* simulator = app->device()->simulator();
  const auto device = [&](const char* name) { return qvr::session::rawJson(simulator->value(name)); };
  const json shape = device("parTankShape"), dielectric = device("parDielectricConstant");
  set["values"]["parTankShape"]["value"] = shape == 4 ? 5 : 4;
  set["values"]["parDielectricConstant"]["value"] = dielectric == 2 ? 3 : 2;
  set["table"][0] = {{"level", 1.5}, {"volume", 300.0}};
  simulator->addFaults("response:12=5");  // the message is refused
  const auto rowOf = [](const json& comparison, const std::string& name) {
    for (const auto& row : comparison["rows"])
      if (row["name"] == name) return row;
    ADD_FAILURE() << name << " is not a row";
    return json();
  };

  const Response compared = post(*app, "/api/compare", {{"dataSet", set}});
  ASSERT_EQ(compared.status, 200) << compared.body.dump();
  const json& c = compared.body;
  EXPECT_EQ(c["against"], "device");
  EXPECT_EQ(c["rows"].size(), set["values"].size());
  const json row = rowOf(c, "parTankShape");
  EXPECT_EQ(row["differs"], true);
  EXPECT_EQ(row["writable"], true);
  EXPECT_EQ(row["device"]["raw"], shape);
  EXPECT_EQ(row["file"]["raw"], set["values"]["parTankShape"]["value"]);
  EXPECT_EQ(row["label"], "tank shape");
  EXPECT_EQ(rowOf(c, "parEmptyCalibration")["differs"], false);
  EXPECT_EQ(rowOf(c, "parEmptyCalibration")["unit"], "m");
  const json message = rowOf(c, "message");
  EXPECT_EQ(message["device"]["read"], false) << message.dump();
  EXPECT_EQ(message["device"]["raw"], nullptr);
  EXPECT_EQ(message["differs"], nullptr) << "not read: not known to differ";
  EXPECT_EQ(rowOf(c, "parOperationCodeOffP")["file"]["display"], "***");
  EXPECT_EQ(c["table"]["read"], true);
  EXPECT_EQ(c["table"]["differs"], true);
  EXPECT_EQ(c["table"]["lines"][0]["differs"], true);
  EXPECT_EQ(c["differences"], 3) << "two values and the table";
  EXPECT_GE(c["notRead"].get<int>(), 1);

  // A name the set does not hold is refused before anything is sent.
  const auto sent = simulator->exchanges();
  EXPECT_EQ(post(*app, "/api/compare/write", {{"dataSet", set}, {"names", {"parNoSuch"}}}).status, 400);
  EXPECT_EQ(simulator->exchanges(), sent);

  const auto lineBefore = simulator->tableLine(1);
  const Response written = post(*app, "/api/compare/write", {{"dataSet", set}, {"names", {"parTankShape"}}});
  ASSERT_EQ(written.status, 200) << written.body.dump();
  EXPECT_EQ(written.body["report"]["written"], json::array({"parTankShape"}));
  EXPECT_EQ(written.body["verdicts"].size(), 3u) << "the download's hooks ran";
  EXPECT_EQ(device("parTankShape"), set["values"]["parTankShape"]["value"]);
  EXPECT_EQ(device("parDielectricConstant"), dielectric) << "a value not chosen was written";
  EXPECT_EQ(simulator->tableLine(1), lineBefore) << "the table was not chosen";
  const json& after = written.body["comparison"];
  EXPECT_EQ(rowOf(after, "parTankShape")["differs"], false);
  EXPECT_EQ(rowOf(after, "parDielectricConstant")["differs"], true);
  EXPECT_EQ(after["table"]["differs"], true);

  // The table chosen alone: the file's lines go in, no other value.
  const Response table =
      post(*app, "/api/compare/write", {{"dataSet", set}, {"names", json::array()}, {"table", true}});
  ASSERT_EQ(table.status, 200) << table.body.dump();
  EXPECT_EQ(simulator->tableLine(1), std::make_pair(1.5, 300.0));
  EXPECT_EQ(device("parDielectricConstant"), dielectric);
  EXPECT_EQ(table.body["comparison"]["table"]["differs"], false);
}

// The post-download hook writes every table line from the host: chosen
// values without the table go in only with the device's own lines. Lines
// the table editor holds and has not written are not the device's: nothing
// is sent then, and the comparison says the table is not read.
TEST_F(UiApi, ChosenValuesWaitForTheDevicesTable) {
  const json set = post(*app, "/api/upload", {{"accessCode", 517}}).body["dataSet"];
  ASSERT_TRUE(set.contains("table")) << set.dump();
  const Response stored = post(*app, "/api/table", {{"lines", {{{"index", 1}, {"level", 2.0}, {"volume", 40.0}}}}});
  ASSERT_EQ(stored.status, 200) << stored.body.dump();
  const Response compared = post(*app, "/api/compare", {{"dataSet", set}});
  ASSERT_EQ(compared.status, 200) << compared.body.dump();
  EXPECT_EQ(compared.body["table"]["read"], false);
  EXPECT_EQ(compared.body["table"]["differs"], nullptr);
  auto* simulator = app->device()->simulator();
  const auto sent = simulator->exchanges();
  const Response r = post(*app, "/api/compare/write", {{"dataSet", set}, {"names", {"parTankShape"}}});
  EXPECT_EQ(r.status, 409) << r.body.dump();
  EXPECT_NE(r.body.value("error", "").find("table"), std::string::npos) << r.body.dump();
  EXPECT_EQ(simulator->exchanges(), sent);
}

// Offline the comparison is with the configuration that is open; writing
// needs a device.
TEST(UiApiOffline, ACompareOfflineIsAgainstTheOpenConfiguration) {
  const auto file = std::filesystem::temp_directory_path() / "ui_api_test_compare.json";
  json set;
  {
    App online(componentOptions());
    set = post(online, "/api/upload", {{"accessCode", 517}}).body["dataSet"];
    std::ofstream(file) << set.dump();
  }
  AppOptions options = componentOptions();
  options.device.device = "none";
  options.dataSetFile = file.string();
  App app(std::move(options));
  std::filesystem::remove(file);
  set["values"]["parTagNumber"]["value"] = "OTHER";
  const Response r = post(app, "/api/compare", {{"dataSet", set}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["against"], "configuration");
  EXPECT_EQ(r.body["differences"], 1);
  EXPECT_EQ(r.body["notRead"], 0);
  EXPECT_EQ(post(app, "/api/compare/write", {{"dataSet", set}}).status, 409);
  EXPECT_EQ(post(app, "/api/compare", {{"dataSet", {{"format", "other"}}}}).status, 400);
  EXPECT_EQ(post(app, "/api/compare", json::object()).status, 400);
}

// The report from the page: the device's values, a refused one not read
// and named; HTML or text.
TEST(UiApiDevice, TheReportNamesWhatTheDeviceDidNotGive) {
  App app(componentOptions());
  app.device()->simulator()->addFaults("response:12=5");
  const Response html = get(app, "/api/report", {{"format", "html"}, {"lang", "de"}});
  ASSERT_EQ(html.status, 200) << html.body.dump();
  const std::string document = html.body["document"];
  EXPECT_EQ(document.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(document.find("Tankgeometrie"), std::string::npos);
  EXPECT_NE(document.find("QLR-SIM"), std::string::npos);
  ASSERT_EQ(html.body["notRead"].size(), 1u) << html.body["notRead"].dump();
  EXPECT_EQ(html.body["notRead"][0]["name"], "message");
  const Response text = get(app, "/api/report", {{"format", "text"}});
  ASSERT_EQ(text.status, 200);
  EXPECT_EQ(text.body["document"].get<std::string>().rfind("Configuration report\n", 0), 0u);
  EXPECT_EQ(get(app, "/api/report", {{"format", "pdf"}}).status, 400);
}

TEST_F(UiApi, WritesThatAreRefusedWithTheReason) {
  // Locked: the component's handling has no WRITE for parTankShape.
  Response r = post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 3}});
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(r.body["error"].get<std::string>().find("read-only"), std::string::npos) << r.body.dump();
  EXPECT_EQ(get(*app, "/api/variable", {{"name", "parTankShape"}}).body["readOnly"], true);

  unlock();
  const json view = get(*app, "/api/variable", {{"name", "parEmptyCalibration"}}).body;
  ASSERT_TRUE(view["edit"].contains("max")) << view["edit"].dump();
  const double max = view["edit"]["max"].get<double>();
  struct Case {
    const char* name;
    json value;
    const char* reason;
  };
  const Case cases[] = {
      {"parEmptyCalibration", max + 1, "above the maximum"},
      {"parTankShape", 1, "not an entry of the enumeration"},
      {"parTankShape", "stilling well", "is a number"},
      {"parTankShape", 2.5, "whole number"},
      {"parTagNumber", 7, "text"},
  };
  for (const auto& c : cases) {
    r = post(*app, "/api/write", {{"name", c.name}, {"value", c.value}});
    EXPECT_EQ(r.status, 400) << c.name << "=" << c.value;
    EXPECT_NE(r.body.value("error", "").find(c.reason), std::string::npos) << c.name << ": " << r.body.dump();
  }
}

// Edits written together go in the order a download writes its values:
// the unit first, so that a calibration given in the new unit (1500 mm, far
// above the 20 m maximum) is in range. Each edit has its own result, named
// by its label; the answer carries the views of the menu the page shows.
TEST_F(UiApi, EditsWrittenTogetherGoUnitsFirstEachWithItsResult) {
  unlock();
  const json edits = {{{"name", "parEmptyCalibration"}, {"value", 1500}},
                      {{"name", "parTankShape"}, {"value", 1}},
                      {{"name", "parDistanceUnit"}, {"value", 49}}};
  const Response r = post(*app, "/api/writes", {{"edits", edits}, {"menu", "CALIBRATION"}, {"lang", "de"}});
  // One edit not written: the answer says so in its status too.
  ASSERT_EQ(r.status, 400) << r.body.dump();
  const json& results = r.body["results"];
  ASSERT_EQ(results.size(), 3u) << results.dump();
  const std::pair<const char*, const char*> expected[] = {
      {"parDistanceUnit", "written"}, {"parEmptyCalibration", "written"}, {"parTankShape", "refused"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i]["name"], expected[i].first) << results.dump();
    EXPECT_EQ(results[i]["outcome"], expected[i].second) << results[i].dump();
  }
  const std::string refused = results[2].value("error", "");
  EXPECT_NE(refused.find("not an entry of the enumeration"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("parTankShape"), std::string::npos) << "a label, not the item's name: " << refused;
  EXPECT_EQ(refused.rfind(results[2]["label"].get<std::string>(), 0), 0u) << refused;

  const json& calibration = r.body["variables"]["parEmptyCalibration"]["value"];
  EXPECT_EQ(calibration["unit"], "mm");
  EXPECT_EQ(post(*app, "/api/read", {{"name", "parEmptyCalibration"}}).body["variable"]["value"]["raw"], 1500)
      << "the device's own value";
  EXPECT_NE(std::find(r.body["refreshed"].begin(), r.body["refreshed"].end(), "parEmptyCalibration"),
            r.body["refreshed"].end());
  EXPECT_EQ(r.body["menu"]["name"], "CALIBRATION");
  for (const auto& entry : r.body["menu"]["entries"])
    EXPECT_TRUE(entry["kind"] != "variable" || r.body["variables"].contains(entry["name"])) << entry["name"];

  // Nothing is sent for a request that names what is not there.
  EXPECT_EQ(post(*app, "/api/writes", {{"edits", {{{"name", "noSuchVariable"}, {"value", 1}}}}}).status, 404);
  EXPECT_EQ(post(*app, "/api/writes", {{"edits", json::array()}}).status, 400);
}

// Edits the device refused or left unanswered: the batch answers with the
// worst of them (no answer before a refusal, whatever their order), each
// edit keeps its own result, and what the device took stays "written".
TEST(UiApiDevice, ABatchAnswersWithTheWorstOfWhatTheDeviceDid) {
  struct Case {
    const char* fault;
    int status;
    const char* tankShape;
    const char* tag;
    const char* worst;  // whose label the answer's error starts with
  };
  const Case cases[] = {
      {"response:175=16", 422, "device refused", "written", "parTankShape"},
      {"response:175=16,silent:18", 502, "device refused", "no answer", "tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    App app(componentOptions());
    ASSERT_EQ(post(app, "/api/write", {{"name", "parOperationCode"}, {"value", 517}}).status, 200);
    app.device()->simulator()->addFaults(c.fault);
    const json edits = {{{"name", "parTankShape"}, {"value", 3}}, {{"name", "tag"}, {"value", "BATCH"}}};
    const Response r = post(app, "/api/writes", {{"edits", edits}});
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    const json& results = r.body["results"];
    ASSERT_EQ(results.size(), 2u) << r.body.dump();
    EXPECT_EQ(results[0]["outcome"], c.tankShape) << results[0].dump();
    EXPECT_EQ(results[1]["outcome"], c.tag) << results[1].dump();
    const std::string label = get(app, "/api/variable", {{"name", c.worst}}).body["label"];
    EXPECT_EQ(r.body.value("error", "").rfind(label + ": ", 0), 0u) << r.body.dump();
  }
}

// An edit carries the value the page showed ("seen"). Another page wrote
// meanwhile: 409 "changed" with the value now, nothing written, unless the
// person decides to write anyway ("force").
TEST_F(UiApi, AnEditOfAValueChangedMeanwhileIsRefusedUnlessForced) {
  unlock();
  write("parTankShape", 3);  // what the page showed
  write("parTankShape", 4);  // another page's write
  const json edit = {{"name", "parTankShape"}, {"value", 5}, {"seen", 3}};
  for (const Response& r : {post(*app, "/api/writes", {{"edits", {edit}}}), post(*app, "/api/write", edit)}) {
    ASSERT_EQ(r.status, 409) << r.body.dump();
    EXPECT_EQ(r.body["changed"], true);
    const json& now = r.body["variable"];
    EXPECT_EQ(now["value"]["raw"], 4);
    EXPECT_EQ(r.body["error"], now["label"].get<std::string>() + " changed to " +
                                   now["value"]["display"].get<std::string>() + " since you opened it");
  }
  EXPECT_EQ(get(*app, "/api/variable", {{"name", "parTankShape"}}).body["value"]["raw"], 4) << "nothing written";
  const Response forced = post(*app, "/api/writes", {{"edits", {edit}}, {"force", true}});
  ASSERT_EQ(forced.status, 200) << forced.body.dump();
  EXPECT_EQ(forced.body["results"][0]["outcome"], "written");
  const json unchanged = {{"name", "parTankShape"}, {"value", 3}, {"seen", 5}};
  EXPECT_EQ(post(*app, "/api/writes", {{"edits", {unchanged}}}).status, 200);
  // "force" is true or false, for one edit as for several.
  json notABoolean = edit;
  notABoolean["force"] = "yes";
  EXPECT_EQ(post(*app, "/api/write", notABoolean).status, 400);
  EXPECT_EQ(post(*app, "/api/writes", {{"edits", {edit}}, {"force", "yes"}}).status, 400);
}

// A number no double holds and a hexadecimal real are refused in words,
// whether they come as JSON numbers or as texts.
TEST_F(UiApi, NumbersOutOfRangeAndHexadecimalRealsAreRefused) {
  unlock();
  struct Case {
    const char* path;
    const char* body;
    const char* reason;
  };
  const Case cases[] = {
      {"/api/write", R"({"name": "parEmptyCalibration", "value": 1e999})", "out of range"},
      {"/api/write", R"({"name": "parEmptyCalibration", "value": -1e999})", "out of range"},
      {"/api/write", R"({"name": "parEmptyCalibration", "value": "1e999"})", "out of range"},
      {"/api/writes", R"({"edits": [{"name": "parEmptyCalibration", "value": 1e999}]})", "out of range"},
      {"/api/write", R"({"name": "parEmptyCalibration", "value": "0x10"})", "not hexadecimal"},
  };
  for (const auto& c : cases) {
    const Response r = app->handle({"POST", c.path, {}, c.body});
    EXPECT_EQ(r.status, 400) << c.body << ": " << r.body.dump();
    EXPECT_NE(r.body.value("error", "").find(c.reason), std::string::npos) << c.body << ": " << r.body.dump();
  }
}

TEST_F(UiApi, WhgModeMakesAnLEntryReadOnly) {
  unlock();
  EXPECT_EQ(entryOf(get(*app, "/api/menu", {{"name", "CALIBRATION"}}).body, "parTankShape")["readOnly"], false);
  write("parOperationMode", 1);
  const json menu = get(*app, "/api/menu", {{"name", "CALIBRATION"}}).body;
  EXPECT_EQ(entryOf(menu, "parTankShape")["readOnly"], true);
  // Edited from that menu it is refused.
  const Response r = post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 2}, {"menu", "CALIBRATION"}});
  EXPECT_EQ(r.status, 400) << r.body.dump();
}

TEST_F(UiApi, PromptAnsweredAbortEndsTheMethodBeforeItsCommand) {
  ASSERT_EQ(post(*app, "/api/method/start", {{"name", "Restart_Device"}}).status, 200);
  const json atPrompt = pollUntil(*app, prompting);
  EXPECT_NE(atPrompt["prompt"]["text"].get<std::string>().find("Device will be restarted"), std::string::npos);

  // Only the method requests and the session are served meanwhile.
  EXPECT_EQ(post(*app, "/api/method/start", {{"name", "Restart_Device"}}).status, 409);
  EXPECT_EQ(get(*app, "/api/tree").status, 409);
  const Response session = get(*app, "/api/session");
  EXPECT_EQ(session.status, 200);
  EXPECT_EQ(session.body["methodRunning"], true);

  ASSERT_EQ(post(*app, "/api/method/answer", {{"answer", "abort"}}).status, 200);
  const json done = pollUntil(*app, ended);
  EXPECT_EQ(done["result"]["aborted"], true);
  for (const auto& step : done["result"]["steps"]) EXPECT_NE(step["step"], "exchange") << step.dump();
  EXPECT_EQ(post(*app, "/api/method/answer", {{"answer", "ok"}}).status, 409);  // no prompt open
  EXPECT_EQ(get(*app, "/api/tree").status, 200);
}

TEST_F(UiApi, APromptTheComponentHasOnlyInEnglishIsShownInThePagesLanguage) {
  ASSERT_EQ(app->handle({"POST", "/api/method/start", {{"lang", "de"}}, R"({"name": "Restart_Device"})"}).status, 200);
  const json atPrompt = pollUntil(*app, prompting);
  EXPECT_EQ(atPrompt["prompt"]["text"], "Achtung! Das Gerät wird neu gestartet! Daten können verloren gehen!");
  ASSERT_EQ(post(*app, "/api/method/answer", {{"answer", "abort"}}).status, 200);
  const json done = pollUntil(*app, ended);
  EXPECT_EQ(done["result"]["aborted"], true);
  // The steps as they happened name it so too.
  bool listed = false;
  const std::string prompt = atPrompt["prompt"]["text"].get<std::string>();
  for (const auto& step : done["steps"]) listed = listed || step.value("text", "") == prompt;
  EXPECT_TRUE(listed) << done["steps"].dump();
}

// The abort button, or the Cancel of a progress bar (while a method runs
// the cancel is its abort), pressed when the fifth exchange has been
// recorded.
TEST(UiApiMethods, AbortDuringTheTableReadRunsTheAbortMethod) {
  for (const char* request : {"/api/method/abort", "/api/cancel"}) {
    SCOPED_TRACE(request);
    AppOptions options = componentOptions();
    App* self = nullptr;
    options.onStep = [&self, request](const json& step) {
      if (step["step"] == "exchange" && step["number"] == 5) {
        EXPECT_EQ(post(*self, request, json::object()).status, 200);
      }
    };
    App app(std::move(options));
    self = &app;
    ASSERT_EQ(post(app, "/api/method/start", {{"name", "ReadTableFromDevice_StdLin"}}).status, 200);
    const json done = pollUntil(app, ended);
    const json& result = done["result"];
    EXPECT_EQ(result["aborted"], true) << result.dump();
    EXPECT_EQ(result["abortMethods"], json({"abort_ReadTableFromDevice_StdLin"}));
    int exchanges = 0;
    for (const auto& step : result["steps"])
      if (step["step"] == "exchange" && step["method"] == "ReadTableFromDevice_StdLin") ++exchanges;
    EXPECT_EQ(exchanges, 6);  // the sixth was cancelled
  }
}

TEST(UiApiMethods, APageThatStopsPollingHasItsMethodAborted) {
  AppOptions options = componentOptions();
  options.watchdog = std::chrono::milliseconds(100);
  App app(std::move(options));
  ASSERT_EQ(post(app, "/api/method/start", {{"name", "Restart_Device"}}).status, 200);
  // The session does not count as a poll.
  for (int i = 0; i < 300 && get(app, "/api/session").body["methodRunning"] == true; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const json state = get(app, "/api/method").body;
  ASSERT_EQ(state["running"], false);
  EXPECT_EQ(state["result"]["aborted"], true) << state.dump();
}

TEST_F(UiApi, RequestsThatCannotBeServed) {
  struct Case {
    Request request;
    int status;
  };
  const Case cases[] = {
      {{"GET", "/api/item", {{"kind", "var"}, {"name", "noSuchVariable"}}, ""}, 404},
      {{"GET", "/api/item", {{"kind", "cmd"}, {"name", "parTankShape"}}, ""}, 404},
      {{"GET", "/api/item", {{"kind", "bogus"}, {"name", "parTankShape"}}, ""}, 400},
      {{"GET", "/api/variable", {{"name", "CALIBRATION"}}, ""}, 404},
      {{"GET", "/api/menu", {{"name", "parTankShape"}}, ""}, 404},
      {{"GET", "/api/variable", {}, ""}, 400},
      {{"GET", "/api/tree", {{"lang", "xx"}}, ""}, 400},
      {{"POST", "/api/write", {}, "{\"name\": \"parTankShape\", "}, 400},
      {{"POST", "/api/write", {}, "[1, 2]"}, 400},
      {{"POST", "/api/method/start", {}, "{\"name\": \"parTankShape\"}"}, 404},
      {{"POST", "/api/method/abort", {}, "{}"}, 409},
      {{"POST", "/api/download", {}, "{\"format\": \"something else\"}"}, 400},
      {{"GET", "/api/nothing", {}, ""}, 404},
      {{"POST", "/api/tree", {}, "{}"}, 404},
  };
  for (const auto& c : cases) {
    const Response r = app->handle(c.request);
    EXPECT_EQ(r.status, c.status) << c.request.method << " " << c.request.path << " " << c.request.body << ": "
                                  << r.body.dump();
    EXPECT_TRUE(r.body.contains("error")) << r.body.dump();
  }
  // The side panel shows what the component answered and the calls it made.
  const Response item = get(*app, "/api/item", {{"kind", "cmd"}, {"name", "read_index_parameter"}});
  ASSERT_EQ(item.status, 200);
  EXPECT_EQ(item.body["component"]["Number"], 174);
  EXPECT_FALSE(item.body["calls"].empty());
}

TEST(UiApiOffline, StoredDataSetOpensOfflineWithoutDevice) {
  const auto file = std::filesystem::temp_directory_path() / "ui_api_test_set.json";
  {
    App online(componentOptions());
    const Response up = post(online, "/api/upload", {{"accessCode", 517}});
    ASSERT_EQ(up.status, 200) << up.body.dump();
    std::ofstream(file) << up.body["dataSet"].dump();
  }
  AppOptions options = componentOptions();
  options.device.device = "none";
  options.dataSetFile = file.string();
  App app(std::move(options));
  const json session = get(app, "/api/session").body;
  EXPECT_EQ(session["mode"], "offline");
  EXPECT_EQ(session["root"], "offline_root_menu");
  EXPECT_EQ(get(app, "/api/tree").body["name"], "offline_root_menu");
  EXPECT_EQ(get(app, "/api/trend").status, 409);
  EXPECT_EQ(post(app, "/api/read", {{"name", "parTankShape"}}).status, 409);
  const Response tag = get(app, "/api/variable", {{"name", "tag"}});
  ASSERT_EQ(tag.status, 200);
  EXPECT_EQ(get(app, "/api/table").body["lines"].size(), 32u);

  // An edit offline is the host's alone, and saving keeps it: the saved
  // set opens again with the new value and the same device.
  ASSERT_EQ(post(app, "/api/write", {{"name", "parOperationCode"}, {"value", 517}}).status, 200);
  const Response edit = post(app, "/api/write", {{"name", "parTagNumber"}, {"value", "OFFLINE"}});
  ASSERT_EQ(edit.status, 200) << edit.body.dump();
  EXPECT_TRUE(edit.body["transfer"].is_null());
  const Response saved = get(app, "/api/upload");
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body["dataSet"]["device"], json::parse(std::ifstream(file))["device"]);
  std::ofstream(file) << saved.body["dataSet"].dump();
  AppOptions again = componentOptions();
  again.device.device = "none";
  again.dataSetFile = file.string();
  App reopened(std::move(again));
  EXPECT_EQ(get(reopened, "/api/variable", {{"name", "parTagNumber"}}).body["value"]["raw"], "OFFLINE");
  std::filesystem::remove(file);
}

// The trends poll the device: with the tank's level moving the measured
// distance differs between polls and stays within the swing; a still tank
// answers the same each time.
TEST(UiApiTrend, TheSimulatedLevelMovesOnlyWhenAsked) {
  auto distances = [](std::optional<AppOptions::LevelMotion> motion) {
    AppOptions options = componentOptions();
    options.levelMotion = motion;
    App app(std::move(options));
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
      const Response r = get(app, "/api/trend");
      EXPECT_EQ(r.status, 200) << r.body.dump();
      for (const auto& v : r.body["values"])
        if (v["name"] == "parMeasuredDistance") seen.push_back(v["raw"].get<double>());
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return seen;
  };
  const std::vector<double> still = distances(std::nullopt);
  ASSERT_EQ(still.size(), 3u);
  EXPECT_EQ(still[0], still[1]);
  EXPECT_EQ(still[1], still[2]);
  const std::vector<double> moving = distances(AppOptions::LevelMotion{0.5, std::chrono::seconds(2)});
  ASSERT_EQ(moving.size(), 3u);
  EXPECT_NE(moving[0], moving[2]);
  for (double d : moving) EXPECT_NEAR(d, still[0], 0.5 + 1e-6);
}

// ---- what the device confirmed, and only that ----

// The device stops answering: the write that found it gone says so (502),
// the session says "lost", every later request that needs the device fails
// at once without sending, values it gave before are marked stale, and a
// reconnect brings the session back.
TEST_F(UiApi, ALostDeviceIsReportedAndReconnectBringsItBack) {
  unlock();
  auto* simulator = app->device()->simulator();
  ASSERT_EQ(get(*app, "/api/session").body["connection"], "online");
  simulator->addFaults("silent:*");
  const Response w = post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 3}});
  EXPECT_EQ(w.status, 502) << w.body.dump();
  EXPECT_EQ(w.body["variable"]["value"]["read"], false) << "the device's value is not known after a lost write";
  const json session = get(*app, "/api/session").body;
  EXPECT_EQ(session["connection"], "lost");
  EXPECT_FALSE(session["lastError"].get<std::string>().empty());

  const auto sent = simulator->exchanges();
  for (const auto& [path, body] : {std::pair{"/api/write", json{{"name", "parTankShape"}, {"value", 4}}},
                                   std::pair{"/api/read", json{{"name", "parTankShape"}}},
                                   std::pair{"/api/method/start", json{{"name", "Restart_Device"}}}}) {
    const Response r = post(*app, path, body);
    EXPECT_EQ(r.status, 502) << path << ": " << r.body.dump();
    EXPECT_NE(r.body["error"].get<std::string>().find("connection to the device lost"), std::string::npos);
  }
  EXPECT_EQ(get(*app, "/api/trend").status, 502);
  EXPECT_EQ(simulator->exchanges(), sent) << "a request was sent to a lost device";
  const json stale = get(*app, "/api/variable", {{"name", "tag"}}).body["value"];
  EXPECT_EQ(stale.value("stale", false), true) << stale.dump();

  // Still silent: the reconnect says why it failed.
  const Response failed = post(*app, "/api/connect", json::object());
  EXPECT_EQ(failed.status, 502) << failed.body.dump();
  simulator->clearFaults();
  const Response again = post(*app, "/api/connect", json::object());
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.body["otherDevice"], false);
  EXPECT_EQ(get(*app, "/api/session").body["connection"], "online");
  unlock();
  write("parTankShape", 3);
  EXPECT_EQ(simulator->value("parTankShape"), qvr::host::Value(std::int64_t{3}));
}

// The device's refusals: 422 with the response code's text, and the
// device's own value (read back, not the one asked for). A variable the
// device refuses to give (64, not implemented) is "not read", never 0.
TEST(UiApiDevice, RefusalsCarryTheCodeAndTheDevicesValue) {
  struct Case {
    const char* fault;
    const char* path;
    json body;
    const char* text;  // in the error
  };
  const Case cases[] = {
      {"response:175=7", "/api/write", {{"name", "parTankShape"}, {"value", 3}}, "response code 7"},
      {"response:174=64", "/api/read", {{"name", "parTankShape"}}, "response code 64"},
  };
  for (const auto& c : cases) {
    App app(componentOptions());
    auto* simulator = app.device()->simulator();
    ASSERT_EQ(post(app, "/api/write", {{"name", "parOperationCode"}, {"value", 517}}).status, 200);
    const auto before = qvr::session::rawJson(simulator->value("parTankShape"));
    simulator->addFaults(c.fault);
    const Response r = post(app, c.path, c.body);
    EXPECT_EQ(r.status, 422) << c.fault << ": " << r.body.dump();
    EXPECT_NE(r.body.value("error", "").find(c.text), std::string::npos) << c.fault << ": " << r.body.dump();
    const json value = r.body["variable"]["value"];
    if (std::string(c.path) == "/api/write") {
      EXPECT_EQ(value["raw"], before) << "the page is shown the device's value, read back";
      EXPECT_FALSE(r.body["transfer"]["readBack"].empty());
    } else {
      EXPECT_EQ(value["read"], false) << value.dump();
      EXPECT_EQ(value["raw"], nullptr);
      EXPECT_EQ(value["display"], "\u2014");
    }
    EXPECT_EQ(get(app, "/api/session").body["connection"], "online") << "a refusal is an answer";
  }
}

// A fresh session knows the device's range and format before it checks or
// shows: both calibrations go in within the device's maximum distance, the
// measured value shows the device's decimals, and a tag write leaves the
// descriptor and date that share its command as they were.
TEST(UiApiDevice, AFreshSessionChecksAndShowsWithTheDevicesValues) {
  const auto file = std::filesystem::temp_directory_path() / "ui_api_test_decimals.json";
  std::ofstream(file) << json{{"values", {{"parNoOfDecimals", 1}}}}.dump();
  AppOptions options = componentOptions();
  options.device.dataSet = file.string();
  App app(std::move(options));
  std::filesystem::remove(file);
  auto* simulator = app.device()->simulator();

  const json header = get(app, "/api/menu", {{"name", "menu_Header"}}).body;
  const std::string measured = entryOf(header, "parMeasuredValue")["value"]["display"];
  const auto point = measured.find('.');
  ASSERT_NE(point, std::string::npos) << measured;
  EXPECT_EQ(measured.size() - point - 1, 1u) << "'" << measured << "' does not show the device's one decimal";

  ASSERT_EQ(post(app, "/api/write", {{"name", "parOperationCode"}, {"value", 517}}).status, 200);
  const double range = qvr::session::numberOf(simulator->value("parAbsMaxMessDist")).value();
  for (const auto& [name, value] :
       {std::pair{"parEmptyCalibration", range - 1}, std::pair{"parFullCalibration", 1.5}}) {
    const Response r = post(app, "/api/write", {{"name", name}, {"value", value}});
    ASSERT_EQ(r.status, 200) << name << "=" << value << ": " << r.body.dump();
    EXPECT_NEAR(qvr::session::numberOf(simulator->value(name)).value(), value, 1e-4) << name;
  }

  const auto descriptor = simulator->value("descriptor");
  const auto date = simulator->value("date");
  const Response tag = post(app, "/api/write", {{"name", "tag"}, {"value", "NEWTAG"}});
  ASSERT_EQ(tag.status, 200) << tag.body.dump();
  EXPECT_EQ(tag.body["session"]["tag"], "NEWTAG") << "the header's facts come with the answer";
  EXPECT_EQ(simulator->value("tag"), qvr::host::Value(std::string("NEWTAG")));
  EXPECT_EQ(simulator->value("descriptor"), descriptor);
  EXPECT_EQ(simulator->value("date"), date);
}

// An upload puts in the data set's access code the page gives, or the
// settings' user code the server was given; without either it asks.
TEST(UiApiDevice, AnUploadNeedsTheDataSetsAccessCode) {
  App app(componentOptions());
  const Response none = get(app, "/api/upload");
  EXPECT_EQ(none.status, 400) << none.body.dump();
  EXPECT_EQ(none.body["needsCode"], true);
  EXPECT_EQ(post(app, "/api/upload", {{"accessCode", 12345}}).status, 400) << "a code that does not unlock";
  const Response given = post(app, "/api/upload", {{"accessCode", 729}});
  ASSERT_EQ(given.status, 200) << given.body.dump();
  EXPECT_EQ(given.body["dataSet"]["values"]["parOperationCodeOffP"]["value"], 729);

  AppOptions options = componentOptions();
  options.dataSetCode = 864;
  App withDefault(std::move(options));
  const json session = get(withDefault, "/api/session").body;
  EXPECT_EQ(session["dataSetCodeDefault"], true);
  EXPECT_EQ(session.dump().find("864"), std::string::npos) << "the code itself reached the page";
  const Response byDefault = get(withDefault, "/api/upload");
  ASSERT_EQ(byDefault.status, 200) << byDefault.body.dump();
  EXPECT_EQ(byDefault.body["dataSet"]["values"]["parOperationCodeOffP"]["value"], 864);
}

// While an upload holds the host, the session (with where the upload is)
// and the cancel are answered at once and every other request is refused;
// the cancel ends the upload before its next exchange, without a data set.
TEST(UiApiTransfer, AnUploadIsCancelledFromAnotherRequest) {
  std::promise<void> reached, release;
  std::atomic<bool> held = false;
  AppOptions options = componentOptions();
  options.onProgress = [&](const json& progress) {
    if (held || progress["step"] != 3) return;
    held = true;
    reached.set_value();
    release.get_future().wait();
  };
  App app(std::move(options));
  EXPECT_EQ(post(app, "/api/cancel", json::object()).status, 409) << "nothing runs";

  Response uploaded;
  std::thread upload([&] { uploaded = post(app, "/api/upload", {{"accessCode", 517}}); });
  EXPECT_EQ(reached.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const json session = get(app, "/api/session").body;
  EXPECT_EQ(session["progress"]["what"], "upload") << session.dump();
  EXPECT_EQ(session["progress"]["step"], 3);
  EXPECT_GT(session["progress"]["of"].get<int>(), 32 + 3);
  const Response other = get(app, "/api/variable", {{"name", "tag"}});
  EXPECT_EQ(other.status, 409) << other.body.dump();
  const Response cancelled = post(app, "/api/cancel", json::object());
  EXPECT_EQ(cancelled.status, 200) << cancelled.body.dump();
  const auto sent = app.device()->simulator()->exchanges();
  release.set_value();
  upload.join();

  EXPECT_EQ(uploaded.status, 409) << uploaded.body.dump();
  EXPECT_EQ(uploaded.body["cancelled"], true);
  EXPECT_FALSE(uploaded.body.contains("dataSet"));
  EXPECT_NE(uploaded.body["error"].get<std::string>().find("cancelled by the user"), std::string::npos);
  EXPECT_LE(app.device()->simulator()->exchanges(), sent + 1) << "only the exchange in hand went out";
  EXPECT_FALSE(get(app, "/api/session").body.contains("progress"));
  // The next upload is not cancelled by the old wish.
  EXPECT_EQ(post(app, "/api/upload", {{"accessCode", 517}}).status, 200);
}

// A download cancelled among its writes answers as a download that
// stopped: the report says what the device took and what it did not, the
// device is locked again, and what was written is read back.
TEST(UiApiTransfer, ACancelledDownloadIsOneThatStopped) {
  App* running = nullptr;
  int writes = 0;
  AppOptions options = componentOptions();
  options.onProgress = [&](const json& progress) {
    if (progress["doing"].get<std::string>().rfind("writing ", 0) == 0 && ++writes == 3) {
      EXPECT_EQ(post(*running, "/api/cancel", json::object()).status, 200);
    }
  };
  App app(std::move(options));
  running = &app;
  const json set = post(app, "/api/upload", {{"accessCode", 517}}).body["dataSet"];
  ASSERT_TRUE(set.is_object());
  writes = 0;
  const Response r = post(app, "/api/download", set);
  EXPECT_EQ(r.status, 422) << r.body.dump();
  EXPECT_EQ(r.body["cancelled"], true);
  EXPECT_EQ(r.body["error"], "stopped: cancelled by the user");
  EXPECT_EQ(r.body["report"]["restored"], true);
  EXPECT_EQ(r.body["report"]["writes"].size(), 3u);
  EXPECT_FALSE(r.body["report"]["notWritten"].empty());
  EXPECT_EQ(r.body["verdicts"].back()["hook"], "__QVR__post_download");
  EXPECT_EQ(r.body["readBack"].size(), r.body["report"]["written"].size());
  EXPECT_EQ(app.device()->simulator()->value("parOperationCode"), qvr::host::Value(std::int64_t{0}));
}

TEST(UiValues, FormatsAreAppliedWithoutPassingTheDescriptionsText) {
  struct Case {
    const char* format;
    double value;
    std::optional<std::string> shown;
  };
  const Case cases[] = {{"6.1f", 12.34, "  12.3"},  {"%G", 0.5, "0.5"},        {".4f", 1.0, "1.0000"},
                        {"5u", 42, "   42"},        {"%n", 1, std::nullopt},   {"s", 1, std::nullopt},
                        {"%d%n", 1, std::nullopt},  {"999f", 1, std::nullopt}, {"", 1, std::nullopt},
                        {"-8.2e", 1500, "1.50e+03"}};
  for (const auto& c : cases) EXPECT_EQ(qvr::session::formatNumber(c.format, c.value), c.shown) << c.format;
}

// The page shows the component's text in the language where it has one, the
// host's word where it has only English, and the English otherwise.
TEST(UiDeviceWords, TheComponentsOwnSegmentWinsOverTheHostsWord) {
  using qvr::ui::pageText;
  struct Case {
    const char* text;
    const char* lang;
    const char* shown;
  };
  const Case cases[] = {
      {"|en|order code", "de", "Bestellcode"},                 // English only: the host's word
      {"|en|order code", "en", "order code"},                  // English stays the component's
      {"|en|order code", "kt", "order code"},                  // the test language shows the component's
      {"|en|order code|de|Bestell-Nr.", "de", "Bestell-Nr."},  // the component's own segment wins
      {"|en|Matrix group sel.     |de|Matrixgruppenausw.  ", "fr", "Sél. groupe matrice"},  // blanks do not count
      {"Restart Device", "it", "Riavvia dispositivo"},  // an untagged text is English too
      {"Restart Device", "en", "Restart Device"},
      {"ReadTableFromDevice_StdLin", "en", "Read table from device"},  // an identifier gets words
      {"|en|MAM filt. length", "de", "MAM filt. length"},              // no word: the English
  };
  for (const auto& c : cases) EXPECT_EQ(pageText(std::string(c.text), c.lang), c.shown) << c.text << " in " << c.lang;
  EXPECT_EQ(pageText(std::nullopt, "de", "parX"), "parX");
  EXPECT_EQ(qvr::ui::pageLabel(std::string("|en|Device data   |de|Gerätedaten   "), "de", ""), "Gerätedaten");
}

TEST_F(UiApi, LabelsTheComponentHasOnlyInEnglishAreShownInTheLanguage) {
  auto label = [&](const std::string& lang, const std::string& path, std::map<std::string, std::string> params) {
    params["lang"] = lang;
    const Response r = get(*app, path, params);
    EXPECT_EQ(r.status, 200) << path << ": " << r.body.dump();
    return r.body;
  };
  const json calibration = label("de", "/api/menu", {{"name", "CALIBRATION"}});
  EXPECT_EQ(entryOf(calibration, "parOrderCode")["label"], "Bestellcode");
  EXPECT_EQ(entryOf(calibration, "parDeviceName")["label"], "Gerätename");
  EXPECT_EQ(entryOf(calibration, "parTankShape")["label"], "Tankgeometrie");
  EXPECT_EQ(label("fr", "/api/variable", {{"name", "parOrderCode"}})["label"], "code commande");
  const json tree = label("fr", "/api/tree", {});
  bool matrix = false;
  for (const auto& child : tree["children"])
    if (child["name"] == "matrix_parameters") matrix = child["label"] == "Sél. groupe matrice";
  EXPECT_TRUE(matrix) << tree.dump().substr(0, 400);
  EXPECT_EQ(label("de", "/api/item", {{"kind", "method"}, {"name", "Restart_Device"}})["label"], "Gerät neu starten");
  EXPECT_EQ(label("de", "/api/item", {{"kind", "method"}, {"name", "__QVR__ResetCCFMethod"}})["label"],
            "Löschen des Konfigurationsmerkers");
  EXPECT_EQ(label("en", "/api/item", {{"kind", "method"}, {"name", "Restart_Device"}})["label"], "Restart Device");
  // A refusal names the variable by its label, not by its item name.
  const Response refused = post(*app, "/api/write", {{"name", "parTankShape"}, {"value", 3}, {"lang", "de"}});
  EXPECT_EQ(refused.body.value("error", "").rfind("Tankgeometrie is read-only", 0), 0u) << refused.body.dump();
  const json status = label("de", "/api/diagnosis", {})["deviceStatus"];
  ASSERT_EQ(status.size(), 8u) << status.dump();
  EXPECT_EQ(status[6]["bit"], 64);
  EXPECT_EQ(status[6]["text"], "Die Konfiguration des Feldgeräts wurde geändert");
}

// Every page on the server follows the host's values: a change counts the
// revision up and names what changed and which page changed it; what
// changes nothing counts nothing.
TEST_F(UiApi, TheRevisionCountsEveryChangeOfAValue) {
  qvr::ui::EventHub& events = app->events();
  const auto revision = [&] { return get(*app, "/api/session").body["revision"].get<std::uint64_t>(); };
  ASSERT_EQ(get(*app, "/api/variable", {{"name", "parTankShape"}}).status, 200);  // read once
  const std::uint64_t start = revision();
  EXPECT_EQ(start, events.revision());
  const std::uint64_t seen = events.sequence();

  ASSERT_EQ(get(*app, "/api/variable", {{"name", "parTankShape"}}).status, 200);
  EXPECT_EQ(post(*app, "/api/write", {{"name", "parTankShape"}, {"value", "square"}}).status, 400);
  EXPECT_EQ(revision(), start) << "nothing changed";

  Request write{"POST", "/api/write", {}, json({{"name", "parOperationCode"}, {"value", 517}}).dump(), "page-1"};
  ASSERT_EQ(app->handle(write).status, 200);
  EXPECT_EQ(revision(), start + 1);
  const auto changes = events.after(seen, std::chrono::milliseconds(0));
  ASSERT_FALSE(changes.empty());
  const auto& change = changes.back();
  EXPECT_EQ(change.type, "revision");
  EXPECT_EQ(change.data["revision"], start + 1);
  EXPECT_EQ(change.data["client"], "page-1");
  const auto& names = change.data["names"];
  EXPECT_NE(std::find(names.begin(), names.end(), "parOperationCode"), names.end()) << names.dump();

  // A method's run that changes values counts as well; no page did it.
  const std::uint64_t beforeMethod = events.sequence();
  ASSERT_EQ(post(*app, "/api/method/start", {{"name", "Reset_Config_changed_Flag"}}).status, 200);
  pollUntil(*app, prompting);
  ASSERT_EQ(post(*app, "/api/method/answer", {{"answer", "ok"}}).status, 200);
  pollUntil(*app, ended);
  const std::uint64_t afterMethod = revision();
  EXPECT_EQ(afterMethod, start + 2);
  const auto byMethod = events.after(beforeMethod, std::chrono::milliseconds(0));
  ASSERT_FALSE(byMethod.empty());
  EXPECT_FALSE(byMethod.back().data.contains("client")) << byMethod.back().data.dump();
  // Stored table lines are a change too.
  const Response table = get(*app, "/api/table");
  ASSERT_EQ(table.status, 200);
  json lines = table.body["lines"];
  lines[0]["level"] = 1.25;
  ASSERT_EQ(post(*app, "/api/table", {{"lines", lines}}).status, 200);
  EXPECT_EQ(revision(), afterMethod + 1);
}

// A message quotes at most the start of a long value a client sent, cut
// between characters.
TEST_F(UiApi, ErrorsQuoteOnlyTheStartOfALongValue) {
  unlock();
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "ä";
  std::string shownUmlauts;
  for (std::size_t i = 0; i < qvr::ui::kQuotedLength; ++i) shownUmlauts += "ä";
  const std::string longName(1 << 20, 'x');
  struct Case {
    Request request;
    int status;
    std::string shown;  // what the message quotes
  };
  std::vector<Case> cases = {
      {{"GET", "/api/variable", {{"name", longName}}, ""}, 404, std::string(qvr::ui::kQuotedLength, 'x') + "…'"},
      {{"GET", "/api/menu", {{"name", umlauts}}, ""}, 404, "'" + shownUmlauts + "…'"},
      {{"GET", "/api/tree", {{"lang", longName}}, ""}, 400, std::string(qvr::ui::kQuotedLength, 'x') + "…'"},
      {{"POST", "/api/write", {}, json({{"name", "parTagNumber"}, {"value", std::string(1 << 20, 'T')}}).dump()},
       400,
       "\"" + std::string(qvr::ui::kQuotedLength - 1, 'T') + "…"},
      {{"GET", "/api/variable", {{"name", "shortName"}}, ""}, 404, "'shortName'"},
  };
  // A data set's entry is checked by the host-side library (the command
  // line's download says the same).
  const Response up = post(*app, "/api/upload", {{"accessCode", 517}});
  ASSERT_EQ(up.status, 200) << up.body.dump();
  json set = up.body["dataSet"];
  ASSERT_TRUE(set["values"].contains("parTankShape")) << set["values"].dump();
  set["values"]["parTankShape"]["value"] = std::string(1 << 20, '9');
  const std::string longNumber = "\"" + std::string(qvr::ui::kQuotedLength - 1, '9') + "…";
  set["values"][longName] = set["values"]["parTankShape"];
  json unknownName = set;
  unknownName["values"].erase("parTankShape");
  set["values"].erase(longName);
  cases.push_back({{"POST", "/api/download", {}, set.dump()}, 400, longNumber});
  cases.push_back(
      {{"POST", "/api/download", {}, unknownName.dump()}, 400, std::string(qvr::ui::kQuotedLength, 'x') + "…"});
  for (const auto& c : cases) {
    const Response r = app->handle(c.request);
    EXPECT_EQ(r.status, c.status) << r.body.dump().substr(0, 300);
    const std::string error = r.body.value("error", "");
    EXPECT_LT(error.size(), 400u) << error.substr(0, 300);
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
  }
}

}  // namespace
