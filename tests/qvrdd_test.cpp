// The qvrdd command line contract, end to end through the loaded library.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/process.hpp"

namespace {

using nlohmann::json;
using qvr::testing::run;

const std::string kTool = QVRDD_PATH;

json runJson(const std::string& args, int expectedExit = 0) {
  auto r = run(kTool + " " + args);
  EXPECT_EQ(r.exitCode, expectedExit) << args << "\n" << r.err;
  return json::parse(r.out);
}

TEST(Qvrdd, IdentityAnswersEveryKernelInformationQuery) {
  const json id = runJson("identity");
  EXPECT_EQ(id["DeviceName"], "Vantorel M / QLR 2xx / V4.xx");
  EXPECT_EQ(id["ManufacturerName"], "Korvantis");
  EXPECT_EQ(id["ServerName"], "QVR9A_0F_0401.dll");
  EXPECT_EQ(id["GetLocalVersion"], " 1.4.188.39");
  EXPECT_EQ(id["DeviceDescription"], "Level (Microwave)");
  EXPECT_EQ(id["ExternalHelpFile"], "");
  EXPECT_EQ(id["ExtMenuEntry"], 0);
  EXPECT_EQ(id["ServerPath"], std::filesystem::path(QVR_LIBRARY_PATH).parent_path().string());
  EXPECT_EQ(id["StdMenuEntry"].size(), 16u);
  EXPECT_EQ(id["StdMenuEntry"]["4"], "menuObserveTrend");
  EXPECT_EQ(id["StdMenuEntry"]["12"], "__QVR__connection_menu");
  EXPECT_EQ(id["DeviceIcon"], json::parse(R"({"width":48,"height":48,"bitsPerPixel":24})"));
  EXPECT_EQ(id["ManufacturerIcon"], json::parse(R"({"width":32,"height":32,"bitsPerPixel":24})"));
}

TEST(Qvrdd, ItemsListsTheDeclarationsInOrder) {
  const json items = runJson("items");
  EXPECT_EQ(items["items"][0], json::parse(R"({"name":"__QVR__DynAvailTime","kind":0})"));
  EXPECT_EQ(items["items"][317]["name"], "parCustomerUnit_BUFFER");
  EXPECT_EQ(items["commandList"].size(), 26u);
  EXPECT_EQ(items["relationList"].size(), 25u);
  EXPECT_EQ(items["commandList"][0],
            json::parse(R"({"name":"read_unique_identifier","kind":1,"flag":0,"reserved":0})"));
  const std::pair<int, std::size_t> kinds[] = {{0, 318}, {1, 26}, {2, 64}, {5, 23}, {6, 2}, {8, 9}, {9, 14}};
  for (const auto& [kind, count] : kinds)
    EXPECT_EQ(runJson("items --kind " + std::to_string(kind))["items"].size(), count) << kind;
}

TEST(Qvrdd, VarShowsTheWrittenObjectWithItsTrace) {
  const json locked = runJson("var message");
  EXPECT_EQ(locked["Handling"], json({false, true}));
  const json unlocked = runJson("var message --set parOperationCode=517 --trace");
  EXPECT_EQ(unlocked["Handling"], json({true, true}));
  int reads = 0;
  for (const auto& call : unlocked["trace"])
    if (call["op"] == "GetVariable" && call["args"] == json({"parOperationCode"})) ++reads;
  EXPECT_EQ(reads, 3);
  EXPECT_FALSE(locked.contains("ConstantUnit"));
  EXPECT_FALSE(locked.contains("trace"));
}

TEST(Qvrdd, ExitCodesAndUnknownNames) {
  struct Case {
    std::string args;
    int exitCode;
    std::string out;  // exact standard output where it matters
  };
  const Case cases[] = {
      {"var NoSuchVariable", 0, "{}\n"},
      {"var MESSAGE", 0, "{}\n"},
      {"var message --missing parOperationCode", 1, ""},
      {"var message --set parOperationCode", 2, ""},
      {"var message --set =5", 2, ""},
      {"var message --set 'a b=5'", 2, ""},
      {"frobnicate", 2, ""},
      {"var", 2, ""},
      {"cmd NoSuchCommand", 0, "{\n  \"errorLog\": []\n}\n"},
      {"relation NoSuchRelation", 0, "{\n  \"errorLog\": []\n}\n"},
      {"cmd read_pv --drop-element dynamic_variables", 2, ""},
      {"cmd read_pv --drop-element dynamic_variables:x", 2, ""},
      {"cmd read_pv --drop-element :1", 2, ""},
      {"cmd read_pv --drop-member var_collection_level_1", 2, ""},
      {"cmd read_pv --drop-member :DIGITAL_VALUE", 2, ""},
      {"var message --lang xx", 2, ""},
      {"tree --menu NoSuchMenu", 2, ""},
      {"cmd read_pv --missing dynamic_variables", 1, ""},
  };
  for (const auto& tc : cases) {
    auto r = run(kTool + " " + tc.args);
    EXPECT_EQ(r.exitCode, tc.exitCode) << tc.args << "\n" << r.err;
    if (!tc.out.empty()) {
      EXPECT_EQ(r.out, tc.out) << tc.args;
    }
    if (tc.exitCode == 1) {
      // A host failure names what the host did not give.
      const bool named =
          r.err.find("parOperationCode") != std::string::npos || r.err.find("dynamic_variables") != std::string::npos;
      EXPECT_TRUE(named) << tc.args << ": " << r.err;
    }
  }
}

TEST(Qvrdd, ValidityFlagAndBadValues) {
  EXPECT_EQ(runJson("var message --validity"), json::parse(R"({"Valid":true})"));
  // Values of the wrong kind simply fail to match.
  for (const char* value : {"'\"517\"'", "nan", "1e300", "-517", "abc"})
    EXPECT_EQ(runJson(std::string("var message --set parOperationCode=") + value)["Handling"], json({false, true}))
        << value;
}

TEST(Qvrdd, SettingsFileReplacesTheAccessCodes) {
  const auto file = std::filesystem::temp_directory_path() / "qvrdd_test.settings";
  std::ofstream(file) << "# site codes\nuser = 4711\n";
  EXPECT_EQ(runJson("--settings " + file.string() + " var message --set parOperationCode=4711")["Handling"],
            json({true, true}));
  EXPECT_EQ(runJson("--settings " + file.string() + " var message --set parOperationCode=517")["Handling"],
            json({false, true}));
  std::ofstream(file) << "user = 4711,\n";
  EXPECT_EQ(run(kTool + " --settings " + file.string() + " var message").exitCode, 2);
  std::filesystem::remove(file);
}

TEST(Qvrdd, DumpCoversEveryDeclaredItem) {
  const json dump = runJson("dump --set parOperationCode=864 --set format_table_index=5");
  ASSERT_EQ(dump["variables"].size(), 318u);
  EXPECT_EQ(dump["variables"][35]["name"], "message");
  EXPECT_EQ(dump["variables"][35]["attributes"]["Handling"], json({true, true}));
  const std::pair<const char*, std::size_t> kinds[] = {
      {"commands", 26}, {"menus", 64}, {"relations", 25}, {"arrays", 9}, {"collections", 14}};
  for (const auto& [kind, count] : kinds) {
    ASSERT_EQ(dump[kind].size(), count) << kind;
    for (const auto& item : dump[kind]) EXPECT_FALSE(item.contains("error")) << kind << " " << item["name"];
  }
  // Each command carries the texts it logged, and only those: besides the
  // display format, the table point commands find no element at index 0
  // (the table's elements are 212 to 243), one message per point reference.
  const std::map<std::string, std::size_t> logged = {
      {"read_display_format", 1}, {"read_index_parameter", 2}, {"write_index_parameter", 4}};
  for (const auto& command : dump["commands"]) {
    const auto it = logged.find(command["name"]);
    EXPECT_EQ(command["errorLog"].size(), it == logged.end() ? 0u : it->second) << command["name"];
  }
}

// The error paths of resolution are reachable from the command line, and
// the log shows exactly what the component reported.
TEST(Qvrdd, CommandsShowTheirErrorLogs) {
  struct Case {
    std::string args;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"cmd read_display_format --set format_table_index=88", {}},
      {"cmd read_display_format --set format_table_index=5",
       {"9a/0f/0401/Qlr2xx010400:6452, 39: reference evaluates to Nothing"}},
      {"cmd read_display_format --drop-element format_table:0",
       {"9a/0f/0401/Qlr2xx010400:6452, 39: reference evaluates to Nothing"}},
      {"cmd read_pv --drop-member var_collection_level_1:DIGITAL_VALUE",
       {R"(00\\02\\0501\\UNIV5: 668,132: reference evaluates to Nothing)"}},
      {"cmd read_dynamic_variables_and_pv_current --drop-element dynamic_variables:1",
       {"9a/0f/0401/Qlr2xx010400: 174, 44: reference evaluates to Nothing",
        "9a/0f/0401/Qlr2xx010400: 174, 44: reference evaluates to Nothing",
        "9a/0f/0401/Qlr2xx010400: 173, 44: reference evaluates to Nothing",
        "9a/0f/0401/Qlr2xx010400: 173, 44: reference evaluates to Nothing",
        "9a/0f/0401/Qlr2xx010400: 172, 44: reference evaluates to Nothing",
        "9a/0f/0401/Qlr2xx010400: 172, 44: reference evaluates to Nothing"}},
  };
  for (const auto& c : cases) EXPECT_EQ(runJson(c.args)["errorLog"], json(c.log)) << c.args;
}

TEST(Qvrdd, OtherKindsShowTheirObjects) {
  const json relation = runJson("relation parDaaRdWrValue_refresh");
  EXPECT_EQ(relation["TriggerItems"],
            json::parse(R"([{"name":"parDaaIndex1","kind":0},{"name":"parDaaIndex2","kind":0}])"));
  EXPECT_EQ(runJson("relation parCustomerUnit_relation")["UnitVariable"],
            json::parse(R"({"name":"parCustomerUnit","kind":0})"));
  const json array = runJson("array format_table");
  EXPECT_EQ(array["Label"], "FORMAT_TABLE");
  ASSERT_EQ(array["Elements"].size(), 3u);
  EXPECT_EQ(array["Elements"][2]["Index"], 89);
  const json collection = runJson("collection DTMData --trace");
  EXPECT_FALSE(collection.contains("Label"));
  EXPECT_EQ(collection["Members"][1]["Name"], "ADDRESSNr");
  EXPECT_FALSE(collection["trace"].empty());
  const json command = runJson("cmd read_index_parameter --set variable_array_index=36");
  EXPECT_EQ(command["Transactions"][0]["Reply"][2]["ItemRef"], json::parse(R"({"name":"parTankShape","kind":0})"));
}

TEST(Qvrdd, LangShowsEachTextInOneLanguageBesideTheRawText) {
  const json command = runJson("cmd read_pv --lang de");
  EXPECT_EQ(command["ResponseCodes"][0]["Description[de]"], "Kein spez.Fehler");
  EXPECT_EQ(command["ResponseCodes"][0]["Description"],
            "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn");
  const json menu = runJson("menu CALIBRATION --lang fr");
  EXPECT_EQ(menu["Label[fr]"], "Etalonnage base");
}

TEST(Qvrdd, TreeFollowsTheStateOptions) {
  const auto plain = run(kTool + " tree");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out.rfind("Online  root_menu  [menu]\n", 0), 0u) << plain.out;
  EXPECT_EQ(plain.out.find("SERVICE_MENU"), std::string::npos);
  const auto service = run(kTool + " tree --set parOperationCode=729");
  EXPECT_NE(service.out.find("  SERVICE_MENU  [menu]"), std::string::npos);
  const auto offline = run(kTool + " tree --offline --lang de");
  EXPECT_EQ(offline.out.rfind("Offline  offline_root_menu  [menu]\n", 0), 0u) << offline.out;
  EXPECT_NE(offline.out.find("Grundabgleich  CALIBRATION_OFFLINE  [menu]"), std::string::npos);
  const json tree = runJson("tree --json --menu DISPLAY --set parOperationMode=1");
  ASSERT_FALSE(tree["children"].empty());
  for (const auto& entry : tree["children"]) EXPECT_TRUE(entry["readOnly"].get<bool>()) << entry["name"];
}

}  // namespace
