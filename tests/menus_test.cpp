// Menus: declaration, the entries and read-only qualifiers under the access
// code, WHG mode and printing, the order of host calls, the resolved
// references and their faults, and how values of the wrong type compare.
#include "menus/menus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "menus/conditions.hpp"
#include "support/fixture.hpp"
#include "support/process.hpp"

namespace {

using nlohmann::json;
using qvr::testing::Component;
namespace host = qvr::host;
namespace refhost = qvr::refhost;

host::Value I(std::int64_t v) { return v; }
host::Value D(double v) { return v; }
host::Value T(const char* v) { return std::string(v); }

using Values = std::vector<std::pair<const char*, host::Value>>;

// What a computed menu shows: entry names in order ("" for an entry without
// a reference) and the read-only ones.
struct Shown {
  host::Ptr<refhost::RefMenu> menu;
  std::vector<std::string> entries;
  std::vector<std::string> readOnly;
};

// ComputeMenuAttrs on the declared object; the record holds only its calls.
Shown compute(Component& c, const std::string& name) {
  Shown s{c.host.menu(name), {}, {}};
  if (!s.menu) throw std::runtime_error("not a declared menu: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDMenu> obj = s.menu;
  c.model().ComputeMenuAttrs(c.host.kernel(), c.host.componentModel(), name, obj);
  if (!s.menu->items) return s;
  for (const auto& item : s.menu->items->items) {
    s.entries.push_back(item->itemRef ? item->itemRef->name : "");
    for (const auto& [code, value] : item->qualifiers) {
      EXPECT_TRUE(code == 1 && value) << name << ": qualifier " << code << " of " << s.entries.back();
      s.readOnly.push_back(s.entries.back());
    }
  }
  return s;
}

std::size_t reads(const Component& c, const std::string& name) { return c.host.recorder.count("GetVariable", name); }

const std::vector<std::string> kAll = {"*"};  // every entry is read-only

struct MenuCase {
  Values values;
  const char* menu;
  std::size_t count;
  std::vector<std::string> readOnly;
  const char* first = nullptr;
};

const Values kNothing{};
const Values kPrint{{"PrintActivate", I(1)}};
const Values kWhg{{"parOperationMode", I(1)}};
const Values kCode58214{{"parOperationCode", I(58214)}};
const Values kCode58213{{"parOperationCode", I(58213)}};

const std::vector<std::string> kSafetyL = {
    "parOutputOnAlarm",       "parOutputAtError",         "parReactionLostEcho", "parRampInPercentPerMin",
    "parDelayTimeOnLostEcho", "parLevelWithinSafetyDist", "parInSafetyDistance"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const MenuCase kCases[] = {
    // Nothing set: no service access, standard mode, no printout.
    {kNothing, "matrix_parameters", 8, {}},
    {kNothing, "OfflineMenuDTM", 8, {}},
    {kNothing, "CALIBRATION", 13, {"parOrderCode"}, "parProtSoftVersionString"},
    {kNothing, "OPERATING_PARAMETER", 8, {}, "parLastError"},
    {kNothing, "SAFETY_SETTINGS", 9, {}},
    {kNothing, "SAFETY_SETTINGS_OFFLINE", 9, {"parAcknowledgeAlarm"}},
    {kNothing,
     "CALIBRATION_OFFLINE",
     14,
     {"parOrderCode", "parCheckDistance", "parSuppressionDistance", "parStartMappingRecord"},
     "parMeasuredValue"},
    {kNothing, "LINEARISATION_OFFLINE", 10, {"parTableNumber", "parInputLevelManual", "parInputVolume"}},
    {kNothing,
     "OUTPUT_OFFLINE",
     12,
     {"parCommAddress", "parSimulation", "parSimulationValueLevel", "parSimulationValueVolume",
      "parSimulationValueCurrent"}},
    {kNothing, "service_lv_8", 5, {}},
    {kNothing, "service_lv_8_OFFLINE", 4, kAll},
    {kNothing, "service_lv_0_OFFLINE", 8, kAll},
    {kNothing, "service_lv_15_OFFLINE", 5, kAll},
    {kNothing, "SERVICE_MENU", 13, {}, "service_lv_0"},
    {kNothing, "SERVICE_MENU_OFFLINE", 13, {}, "service_lv_0_OFFLINE"},
    {kNothing, "menu_Lock", 2, {}},
    {kNothing, "menu_Diagnosis", 11, {}},
    {kNothing, "__QVR__connection_menu", 5, {"polling_address"}, "tag"},
    {kNothing, "upload_variables", 20, {}, "parLevelUllageMode"},
    {kNothing, "menu_Header", 10, {}, "device_type"},
    {kNothing, "menuObserveTrend", 7, {}, "parMeasuredValue"},
    {kNothing, "hart_specific", 4, {}},
    {kNothing, "LinMenu_00_00", 67, {}, "parLocalCustomerUnit_StdLin"},
    {kNothing, "root_menu", 2, {}, "matrix_parameters"},
    {kNothing, "offline_root_menu", 2, {}, "OfflineMenuDTM"},
    // PrintActivate > 0 adds the single entries and opens both service menus.
    {kPrint, "CALIBRATION", 14, {"parOrderCode"}, "parMeasuredValue"},
    {kPrint, "OPERATING_PARAMETER", 9, {}, "parActualError"},
    {kPrint, "matrix_parameters", 9, {}},
    {kPrint, "OfflineMenuDTM", 9, {}},
    {kPrint, "service_lv_8_OFFLINE", 5, kAll},
    // WHG mode: every L entry is read-only, menus of menus stay writable.
    {kWhg, "CALIBRATION", 13, kAll},
    {kWhg, "SAFETY_SETTINGS", 9, kSafetyL},
    {kWhg, "SAFETY_SETTINGS_OFFLINE", 9, plus(kSafetyL, {"parAcknowledgeAlarm"})},
    {kWhg, "OPERATING_PARAMETER", 8, kAll},
    {kWhg,
     "OPERATING_PARAMETER_OFFLINE",
     8,
     {"parActualError", "parLastError", "parClearLastError", "parMeasuredDistance", "parMeasuredLevel",
      "parDetectionWindow", "parApplicationParameter"}},
    {kWhg, "service_lv_0", 8, kAll},
    {kWhg, "device_data", 9, kAll},
    {kWhg, "matrix_parameters", 8, {}},
    {kWhg, "root_menu", 2, {}},
    {{{"parOperationMode", I(1)}, {"parOperationCode", I(653)}}, "SERVICE_MENU", 13, {}},
    {{{"parOperationMode", I(1)}, {"parOperationCode", I(653)}}, "matrix_parameters", 9, {}},
    {kWhg, "menu_Lock", 2, {}},
    {kWhg, "menu_Diagnosis", 11, {"parClearLastError"}},
    {kWhg, "hart_specific", 4, kAll},
    {kWhg, "menu_Simulation", 4, kAll},
    {kWhg, "menuObserveTrend", 7, {}},
    {kWhg, "LinMenu_00_00", 67, {}},
    {kWhg, "__QVR__connection_menu", 5, {"polling_address"}},
    // 58214 opens the online service menu only and locks the lock entries.
    {kCode58214, "matrix_parameters", 9, {}},
    {kCode58214, "OfflineMenuDTM", 8, {}},
    {kCode58214, "service_lv_8_OFFLINE", 5, kAll},
    {kCode58214, "SAFETY_SETTINGS", 9, {"parAcknowledgeAlarm", "parOperationMode"}},
    {kCode58214, "SAFETY_SETTINGS_OFFLINE", 9, {"parAcknowledgeAlarm", "parOperationMode"}},
    {kCode58214, "OPERATING_PARAMETER", 8, {"parOperationCode"}},
    {kCode58214, "menu_Lock", 2, kAll},
    {{{"parOperationMode", I(1)}, {"parOperationCode", I(58214)}}, "menu_Lock", 2, kAll},
    // 58213 shows the service parameter but opens neither service menu.
    {kCode58213, "matrix_parameters", 8, {}},
    {kCode58213, "OfflineMenuDTM", 8, {}},
    {kCode58213, "service_lv_8_OFFLINE", 5, kAll},
    {kCode58213, "menu_Lock", 2, {}},
    // The offline service codes.
    {{{"parOperationCode", I(653)}}, "OfflineMenuDTM", 9, {}},
    {{{"parOperationCode", I(729)}}, "OfflineMenuDTM", 9, {}},
    {{{"parOperationCode", I(864)}}, "OfflineMenuDTM", 9, {}},
    {{{"parOperationCode", I(864)}}, "service_lv_8_OFFLINE", 5, kAll},
    {{{"parOperationCode", I(517)}}, "OfflineMenuDTM", 8, {}},
    {{{"parOperationCode", I(517)}}, "matrix_parameters", 8, {}},
    {{{"parOperationCode", I(517)}}, "service_lv_8_OFFLINE", 4, kAll},
};

TEST(Menus, EntriesAndReadOnlyUnderTheValues) {
  for (const auto& k : kCases) {
    Component c;
    std::string state;
    for (const auto& [name, value] : k.values) {
      c.set(name, value);
      state += std::string(name) + "=" + qvr::testing::shown(value) + " ";
    }
    SCOPED_TRACE(std::string(k.menu) + " with " + (state.empty() ? "nothing set" : state));
    const Shown s = compute(c, k.menu);
    EXPECT_EQ(s.entries.size(), k.count);
    EXPECT_EQ(s.readOnly, k.readOnly == kAll ? s.entries : k.readOnly);
    if (k.first && !s.entries.empty()) {
      EXPECT_EQ(s.entries.front(), k.first);
    }
  }
}

const std::vector<std::string> kDeclarationOrder = {
    "DTM_DIAGNOSIS_MENU",
    "DTM_OCP_MENU",
    "__QVR__connection_menu",
    "menuObserveTrend",
    "CALIBRATION",
    "SAFETY_SETTINGS",
    "LINEARISATION",
    "EXTENDED_CALIBRATION",
    "OUTPUT",
    "DISPLAY",
    "SERVICE_MENU",
    "service_lv_0",
    "service_lv_1",
    "service_lv_2",
    "service_lv_3",
    "service_lv_4",
    "service_lv_5",
    "service_lv_6",
    "service_lv_7",
    "service_lv_8",
    "service_lv_9",
    "service_lv_12",
    "service_lv_13",
    "service_lv_15",
    "OPERATING_PARAMETER",
    "SYSTEM_PARAMETER",
    "matrix_parameters",
    "device_data",
    "hart_specific",
    "root_menu",
    "offline_root_menu",
    "upload_variables",
    "UploadMenuDTM",
    "OfflineMenuDTM",
    "CALIBRATION_OFFLINE",
    "SAFETY_SETTINGS_OFFLINE",
    "LINEARISATION_OFFLINE",
    "EXTENDED_CALIBRATION_OFFLINE",
    "OUTPUT_OFFLINE",
    "DISPLAY_OFFLINE",
    "SERVICE_MENU_OFFLINE",
    "service_lv_0_OFFLINE",
    "service_lv_1_OFFLINE",
    "service_lv_2_OFFLINE",
    "service_lv_3_OFFLINE",
    "service_lv_4_OFFLINE",
    "service_lv_5_OFFLINE",
    "service_lv_6_OFFLINE",
    "service_lv_7_OFFLINE",
    "service_lv_8_OFFLINE",
    "service_lv_9_OFFLINE",
    "service_lv_12_OFFLINE",
    "service_lv_13_OFFLINE",
    "service_lv_15_OFFLINE",
    "OPERATING_PARAMETER_OFFLINE",
    "SYSTEM_PARAMETER_OFFLINE",
    "menu_Diagnosis",
    "menu_Header",
    "menu_Print_Online",
    "menu_Print_Offline",
    "menu_Reset",
    "menu_Lock",
    "menu_Simulation",
    "LinMenu_00_00",
};

TEST(Menus, DeclaredInOrderWithNothingSet) {
  Component c;
  std::vector<std::string> declared;
  for (const auto& item : c.host.items())
    if (item->ItemRef()->Kind() == host::ItemKind::Menu) declared.push_back(item->ItemRef()->Name());
  EXPECT_EQ(declared, kDeclarationOrder);
  EXPECT_EQ(qvr::menus::names(), kDeclarationOrder);
  for (const auto& name : kDeclarationOrder) {
    auto menu = c.host.menu(name);
    ASSERT_TRUE(menu) << name;
    EXPECT_FALSE(menu->label) << name;
    EXPECT_FALSE(menu->items) << name;
  }
}

TEST(Menus, EveryMenuComputesAndOnlyThePrintMenusGoWithoutLabel) {
  Component c;
  for (const auto& name : kDeclarationOrder) {
    const Shown s = compute(c, name);
    EXPECT_TRUE(s.menu->items) << name;
    EXPECT_FALSE(s.entries.empty()) << name;
    const bool print = name == "menu_Print_Online" || name == "menu_Print_Offline";
    EXPECT_EQ(s.menu->label.has_value(), !print) << name;
  }
  const std::pair<const char*, const char*> labels[] = {
      {"matrix_parameters", "|en|Matrix group sel.     |de|Matrixgruppenausw.  "},
      {"OfflineMenuDTM", "|en|Matrix group sel.     |de|Matrixgruppenausw.  "},
      {"device_data", "|en|Device data   |de|Gerätedaten         "},
      {"hart_specific", "|en|HART OUTPUT   |de|HART AUSGANG         "},
      {"upload_variables", "Offline"},
      {"offline_root_menu", "Offline"},
      {"__QVR__connection_menu", "Communication|de|Kommunikation"},
      {"CALIBRATION_OFFLINE",
       "|en|basic setup|de|Grundabgleich|fr|Etalonnage base|es|ajustes básicos|it|Calibrazione "
       "base|nl|basisinstelling"},
      {"menu_Lock", "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO"},
  };
  for (const auto& [name, label] : labels) EXPECT_EQ(compute(c, name).menu->label, label) << name;
}

// Label, a new list (made, then put), then per entry: the condition's read,
// the menu item and its reference made, ItemRef, the qualifier and the
// append through the menu's Items.
TEST(Menus, HostCallsOfOneEntryInOrder) {
  Component c;
  c.set("parOperationCode", I(58214));
  compute(c, "menu_Lock");
  std::vector<std::string> calls;
  for (const auto& call : c.host.recorder.calls())
    if (call.on.rfind("IDDVariable", 0) != 0) calls.push_back(call.on + "." + call.op + call.args.dump());
  const std::vector<std::string> firstEntry = {
      R"(IDDMenu menu_Lock.Label["|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO"])",
      R"(IHostObjectFactory.NewMenuItemList[])",
      R"(IDDMenu menu_Lock.Items[true])",
      R"(IHostObjectFactory.NewItemRef[])",
      R"(IDDItemRef.Init["parOperationCode",0])",
      R"(IKernel.GetVariable["parOperationCode"])",
      R"(IHostObjectFactory.NewMenuItem[])",
      R"(IHostObjectFactory.NewItemRef[])",
      R"(IDDItemRef.Init["parOperationCode",0])",
      R"(IDDMenuItem.ItemRef[["parOperationCode",0]])",
      R"(IDDMenuItem.Qualifier[1,true])",
      R"(IDDMenu menu_Lock.Items[])",
      R"(IDDMenuItemList.Add[0,0])",
  };
  ASSERT_GE(calls.size(), firstEntry.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + firstEntry.size()), firstEntry);
  EXPECT_EQ(calls.size(), 2 * firstEntry.size() - 3);  // the second entry: the same but for the first three
}

TEST(Menus, DeviceIdentifierResolvesThroughTheItemArray) {
  Component c;
  const Shown s = compute(c, "device_data");
  ASSERT_EQ(s.entries.size(), 9u);
  EXPECT_EQ(s.entries[3], "device_id");
  EXPECT_EQ(s.menu->items->items[3]->itemRef->kind, host::ItemKind::Variable);
  EXPECT_TRUE(c.host.errors.empty());
}

TEST(Menus, MissingDeviceIdentifierIsReportedOnceByMode) {
  const struct {
    host::Value mode;
    const char* message;
    bool readOnly;
  } cases[] = {
      {I(1), "9a/0f/0401/QlrMenu2xx010400: 710, 18: reference evaluates to Nothing", true},
      {I(0), "9a/0f/0401/QlrMenu2xx010400: 724, 18: reference evaluates to Nothing", false},
  };
  for (const auto& k : cases) {
    Component c;
    c.set("parOperationMode", k.mode);
    c.host.droppedElements.insert({"hart_var", 1});
    const Shown s = compute(c, "device_data");
    ASSERT_EQ(s.entries.size(), 9u);
    const auto& entry = *s.menu->items->items[3];
    EXPECT_TRUE(entry.itemRefWritten);
    EXPECT_FALSE(entry.itemRef);
    EXPECT_EQ(entry.qualifiers.count(1), k.readOnly ? 1u : 0u);
    EXPECT_EQ(c.host.errors, std::vector<std::string>{k.message});
    EXPECT_EQ(s.entries[4], "write_protect");
    EXPECT_EQ(reads(c, "parOperationMode"), 9u);
  }
}

TEST(Menus, RecomputingReplacesTheEntries) {
  Component c;
  c.set("PrintActivate", I(1));
  EXPECT_EQ(compute(c, "CALIBRATION").entries.size(), 14u);
  c.set("PrintActivate", I(0));
  EXPECT_EQ(compute(c, "CALIBRATION").entries.size(), 13u);
  const Shown again = compute(c, "CALIBRATION");
  EXPECT_EQ(again.entries.size(), 13u);
  EXPECT_EQ(again.entries.front(), "parProtSoftVersionString");
}

TEST(Menus, ReadsOncePerComparisonWithoutShortCut) {
  const struct {
    Values values;
    const char* menu;
    const char* variable;
    std::size_t reads;
  } cases[] = {
      {{}, "matrix_parameters", "parOperationCode", 4},
      {{}, "matrix_parameters", "PrintActivate", 1},
      {{{"parOperationCode", I(653)}, {"PrintActivate", I(1)}}, "matrix_parameters", "parOperationCode", 4},
      {{{"parOperationCode", I(653)}, {"PrintActivate", I(1)}}, "matrix_parameters", "PrintActivate", 1},
      {{}, "OfflineMenuDTM", "parOperationCode", 3},
      {{}, "service_lv_8_OFFLINE", "parOperationCode", 5},
      {{}, "service_lv_8_OFFLINE", "PrintActivate", 1},
      {{}, "CALIBRATION", "parOperationMode", 12},
      {{}, "CALIBRATION", "PrintActivate", 1},
      {{{"parOperationMode", I(1)}}, "OPERATING_PARAMETER", "parOperationMode", 8},
      {{{"parOperationMode", I(1)}}, "OPERATING_PARAMETER", "parOperationCode", 1},
      {{}, "menu_Lock", "parOperationCode", 2},
      {{}, "menu_Lock", "parOperationMode", 0},
      {{}, "UploadMenuDTM", "parOperationMode", 0},
      {{}, "SERVICE_MENU", "parOperationMode", 0},
  };
  for (const auto& k : cases) {
    Component c;
    for (const auto& [name, value] : k.values) c.set(name, value);
    compute(c, k.menu);
    EXPECT_EQ(reads(c, k.variable), k.reads) << k.menu << " " << k.variable;
  }
}

TEST(Menus, ValuesOfAnotherTypeCompareInTheirOwnType) {
  const double nan = qvr::testing::kNaN, inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* variable;
    host::Value value;
    const char* menu;
    std::size_t count;
    std::vector<std::string> readOnly;
  } cases[] = {
      {"parOperationCode", T("58214"), "matrix_parameters", 8, {}},
      {"parOperationCode", D(58214.0), "matrix_parameters", 9, {}},
      {"parOperationCode", D(58214.5), "matrix_parameters", 8, {}},
      {"parOperationCode", D(nan), "matrix_parameters", 8, {}},
      {"parOperationCode", D(1e300), "matrix_parameters", 8, {}},
      {"parOperationCode", D(-inf), "matrix_parameters", 8, {}},
      {"parOperationCode", D(58214.0), "menu_Lock", 2, kAll},
      {"parOperationCode", T("58214"), "menu_Lock", 2, {}},
      {"parOperationCode", D(1e300), "menu_Lock", 2, {}},
      {"PrintActivate", T("1"), "CALIBRATION", 13, {"parOrderCode"}},
      {"PrintActivate", D(nan), "CALIBRATION", 13, {"parOrderCode"}},
      {"PrintActivate", D(0.5), "CALIBRATION", 14, {"parOrderCode"}},
      {"PrintActivate", D(1e300), "CALIBRATION", 14, {"parOrderCode"}},
      {"PrintActivate", D(-1e300), "CALIBRATION", 13, {"parOrderCode"}},
      {"PrintActivate", I(-1), "CALIBRATION", 13, {"parOrderCode"}},
      {"PrintActivate", I(std::numeric_limits<std::int64_t>::max()), "CALIBRATION", 14, {"parOrderCode"}},
      {"parOperationMode", T("1"), "hart_specific", 4, {}},
      {"parOperationMode", D(1.0), "hart_specific", 4, kAll},
      {"parOperationMode", D(nan), "hart_specific", 4, {}},
      {"parOperationMode", D(1e300), "hart_specific", 4, {}},
      {"parOperationMode", D(1.0000001), "hart_specific", 4, {}},
  };
  for (const auto& k : cases) {
    Component c;
    c.set(k.variable, k.value);
    const Shown s = compute(c, k.menu);
    SCOPED_TRACE(std::string(k.menu) + " with " + k.variable + "=" + qvr::testing::shown(k.value));
    EXPECT_EQ(s.entries.size(), k.count);
    EXPECT_EQ(s.readOnly, k.readOnly == kAll ? s.entries : k.readOnly);
  }
}

TEST(Menus, CodeComparisonIsExactForEveryValueType) {
  using qvr::menus::greaterThanZero;
  using qvr::menus::sameNumber;
  constexpr std::int64_t k2p53 = std::int64_t{1} << 53;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    host::Value value;
    std::int64_t code;
    bool equal;
  } cases[] = {
      {I(58214), 58214, true},
      {D(58214.0), 58214, true},
      {D(58214.000001), 58214, false},
      {T("58214"), 58214, false},
      {host::Value{}, 0, true},
      {host::Value{}, 1, false},
      {I(k2p53 + 1), k2p53, false},
      {D(static_cast<double>(k2p53)), k2p53 + 1, false},
      {D(9.3e18), kMax, false},
      {D(-9223372036854775808.0), kMin, true},
      {D(-0.0), 0, true},
      {D(qvr::testing::kNaN), 0, false},
      {D(std::numeric_limits<double>::infinity()), kMax, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(sameNumber(k.value, k.code), k.equal) << qvr::testing::shown(k.value) << " = " << k.code;

  EXPECT_TRUE(greaterThanZero(I(1)));
  EXPECT_TRUE(greaterThanZero(D(1e-300)));
  EXPECT_FALSE(greaterThanZero(I(0)));
  EXPECT_FALSE(greaterThanZero(D(qvr::testing::kNaN)));
  EXPECT_FALSE(greaterThanZero(T("1")));
  EXPECT_FALSE(greaterThanZero(host::Value{}));
}

std::string hostError(Component& c, const std::string& menu) {
  try {
    compute(c, menu);
  } catch (const host::HostError& e) {
    return e.what();
  }
  return "(no host error)";
}

TEST(Menus, MissingArrayCollectionOrMemberEndsTheCallNamingIt) {
  const struct {
    const char* menu;
    const char* missing;
    std::pair<std::string, std::string> droppedMember;
    const char* named;
  } cases[] = {
      {"LINEARISATION", "col_Linearisation", {}, "'col_Linearisation'"},
      {"LINEARISATION_OFFLINE", nullptr, {"col_Linearisation", "Linearisation"}, "'col_Linearisation.Linearisation'"},
      {"__QVR__connection_menu", "DTMData", {}, "'DTMData'"},
      {"__QVR__connection_menu", nullptr, {"DTMData", "TAG"}, "'DTMData.TAG'"},
      {"__QVR__connection_menu", nullptr, {"DTMData", "ADDRESSNr"}, "'DTMData.ADDRESSNr'"},
      {"device_data", "hart_var", {}, "'hart_var'"},
      {"CALIBRATION", "parOperationMode", {}, "'parOperationMode'"},
      {"matrix_parameters", "PrintActivate", {}, "'PrintActivate'"},
  };
  for (const auto& k : cases) {
    Component c;
    if (k.missing) c.host.missing.insert(k.missing);
    if (!k.droppedMember.first.empty()) c.host.droppedMembers.insert(k.droppedMember);
    const std::string message = hostError(c, k.menu);
    EXPECT_NE(message.find(k.named), std::string::npos) << k.menu << ": " << message;
    EXPECT_TRUE(c.host.errors.empty()) << k.menu;
  }
}

TEST(Menus, UploadMenuHasNoConditionalEntries) {
  for (const Values& values :
       {kNothing, Values{{"parOperationMode", I(1)}, {"PrintActivate", I(1)}, {"parOperationCode", I(58214)}}}) {
    Component c;
    for (const auto& [name, value] : values) c.set(name, value);
    const Shown s = compute(c, "UploadMenuDTM");
    ASSERT_EQ(s.entries.size(), 224u);
    EXPECT_EQ(s.readOnly.size(), 100u);
    EXPECT_EQ(s.entries[19], "parEnvelopeEnergy");
    EXPECT_EQ(s.entries[151], "parEnvelopeEnergy");
    EXPECT_EQ(s.menu->items->items[19]->qualifiers.count(1), 1u);
    EXPECT_EQ(s.menu->items->items[151]->qualifiers.count(1), 1u);
    EXPECT_EQ(s.entries.front(), "parFilterConstMin");
    EXPECT_EQ(s.entries.back(), "LE_InputVolume_1_31");
  }
}

TEST(Menus, EntriesReferToMenusAndMethodsByKind) {
  Component c;
  const struct {
    const char* menu;
    std::size_t position;
    const char* name;
    host::ItemKind kind;
  } cases[] = {
      {"root_menu", 0, "matrix_parameters", host::ItemKind::Menu},
      {"SERVICE_MENU_OFFLINE", 12, "service_lv_15_OFFLINE", host::ItemKind::Menu},
      {"menu_Diagnosis", 3, "__QVR__ResetCCFMethod", host::ItemKind::Method},
      {"LinMenu_00_00", 1, "ReadTableFromDevice_StdLin", host::ItemKind::Method},
      {"LinMenu_00_00", 2, "WriteTableToDevice_StdLin", host::ItemKind::Method},
      {"LinMenu_00_00", 3, "LEInputLevelManual_1_0", host::ItemKind::Variable},
      {"LinMenu_00_00", 34, "LEInputLevelManual_1_31", host::ItemKind::Variable},
      {"LinMenu_00_00", 35, "LE_InputVolume_1_0", host::ItemKind::Variable},
      {"LINEARISATION", 9, "parLinearisation", host::ItemKind::Variable},
      {"menu_Print_Offline", 1, "device_data", host::ItemKind::Menu},
  };
  for (const auto& k : cases) {
    const Shown s = compute(c, k.menu);
    ASSERT_LT(k.position, s.entries.size()) << k.menu;
    const auto& ref = s.menu->items->items[k.position]->itemRef;
    ASSERT_TRUE(ref) << k.menu;
    EXPECT_EQ(ref->name, k.name) << k.menu;
    EXPECT_EQ(ref->kind, k.kind) << k.menu;
  }
}

// The codes the conditions compare with come from the settings roles: a
// settings file moves every menu condition to its own codes.
TEST(Menus, ConditionsTakeTheirCodesFromTheSettings) {
  const auto file = std::filesystem::temp_directory_path() / "menus_test.settings";
  std::ofstream(file)
      << "service_menu = 4711\nservice_menu_offline = 4712\nservice_view = 4713\nmenu_read_only = 4714\n";
  const struct {
    const char* menu;
    std::int64_t code;
    std::size_t count;
    std::size_t readOnly;
  } cases[] = {
      {"matrix_parameters", 4711, 9, 0}, {"matrix_parameters", 653, 8, 0},     {"OfflineMenuDTM", 4712, 9, 0},
      {"OfflineMenuDTM", 4711, 8, 0},    {"service_lv_8_OFFLINE", 4713, 5, 5}, {"service_lv_8_OFFLINE", 58214, 4, 4},
      {"menu_Lock", 4714, 2, 2},         {"menu_Lock", 58214, 2, 0},
  };
  for (const auto& k : cases) {
    const auto r = qvr::testing::run(std::string(QVRDD_PATH) + " --settings " + file.string() + " menu " + k.menu +
                                     " --set parOperationCode=" + std::to_string(k.code));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json items = json::parse(r.out)["Items"];
    std::size_t readOnly = 0;
    for (const auto& item : items) readOnly += item.contains("Qualifier");
    EXPECT_EQ(items.size(), k.count) << k.menu << " " << k.code;
    EXPECT_EQ(readOnly, k.readOnly) << k.menu << " " << k.code;
  }
  std::filesystem::remove(file);
}

}  // namespace
