// Item arrays and collections: declaration, contents, the order of writes
// and how the host finds items through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "frame/declarations.hpp"
#include "relations/relations.hpp"
#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
namespace host = qvr::host;
namespace refhost = qvr::refhost;
using host::ItemKind;
using Names = std::vector<std::string>;

host::Ptr<refhost::RefItemArray> array(Component& c, const std::string& name) {
  auto obj = c.host.itemArray(name);
  if (!obj) throw std::runtime_error("not a declared item array: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDItemArray> p = obj;
  c.model().ComputeArrayAttrs(c.host.kernel(), c.host.componentModel(), name, p);
  return obj;
}

host::Ptr<refhost::RefCollection> collection(Component& c, const std::string& name) {
  auto obj = c.host.collection(name);
  if (!obj) throw std::runtime_error("not a declared collection: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDCollection> p = obj;
  c.model().ComputeCollectionAttrs(c.host.kernel(), c.host.componentModel(), name, p);
  return obj;
}

struct Element {
  std::int32_t index;
  std::string item;
  ItemKind kind = ItemKind::Variable;
  bool operator==(const Element&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Element& e) {
  return os << e.index << " -> " << e.item << " (" << static_cast<int>(e.kind) << ")";
}

std::vector<Element> elements(const refhost::RefItemArray& a) {
  std::vector<Element> out;
  if (a.elements)
    for (const auto& e : a.elements->elements) out.push_back({e->index, e->item, e->kind});
  return out;
}

struct Member {
  std::string name, item;
  ItemKind kind = ItemKind::Variable;
  bool operator==(const Member&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Member& m) {
  return os << m.name << " -> " << m.item << " (" << static_cast<int>(m.kind) << ")";
}

std::vector<Member> members(const refhost::RefCollection& c) {
  std::vector<Member> out;
  if (c.members)
    for (const auto& m : c.members->members) out.push_back({m->name, m->item, m->kind});
  return out;
}

std::optional<std::string> itemAt(const std::vector<Element>& list, std::int32_t index) {
  for (const auto& e : list)
    if (e.index == index) return e.item;
  return std::nullopt;
}

std::set<std::int32_t> indexes(const std::vector<Element>& list) {
  std::set<std::int32_t> out;
  for (const auto& e : list) out.insert(e.index);
  return out;
}

// The calls that pass something (setters, Init, Add), in order, as "op args".
Names writes(const Component& c) {
  Names out;
  for (const auto& call : c.host.recorder.calls())
    if (!call.args.empty()) out.push_back(call.op + " " + call.args.dump());
  return out;
}

// ---- declaration ----

TEST(ArrayAndCollectionDeclaration, DeclaredInOrderWithoutContents) {
  Component c;
  Names arrays, collections;
  for (const auto& item : c.host.items()) {
    const auto kind = item->ItemRef()->Kind();
    if (kind == ItemKind::ItemArray) arrays.push_back(item->ItemRef()->Name());
    if (kind == ItemKind::Collection) collections.push_back(item->ItemRef()->Name());
  }
  EXPECT_EQ(arrays, qvr::relations::arrayNames());
  EXPECT_EQ(collections, qvr::relations::collectionNames());
  ASSERT_EQ(arrays.size(), 9u);
  ASSERT_EQ(collections.size(), 14u);
  EXPECT_EQ(arrays.front(), "hart_var");
  EXPECT_EQ(arrays.back(), "YValue_00_00_com");
  EXPECT_EQ(collections.front(), "DTMData");
  EXPECT_EQ(collections.back(), "LinearisationVariables_00_00");
  for (const auto& name : arrays) EXPECT_FALSE(c.host.itemArray(name)->elements) << name;
  for (const auto& name : collections) EXPECT_FALSE(c.host.collection(name)->members) << name;
}

// ---- item arrays ----

struct ArrayCase {
  std::string name;
  std::optional<std::string> label;
  std::size_t count;
  Element first, last;
};

TEST(ItemArrays, EveryArrayHasItsLabelAndElements) {
  const std::vector<ArrayCase> cases = {
      {"hart_var", std::nullopt, 1, {1, "device_id"}, {1, "device_id"}},
      {"variable_array_val", "VARIABLE_ARRAY_VALUE", 147, {59, "parMeasuredValue"}, {460, "parAntennaExtensionLength"}},
      {"variable_array_unit", "VARIABLE_ARRAY_UNIT", 133, {59, "parCustomerUnit"}, {460, "parDistanceUnit"}},
      {"format_table", "FORMAT_TABLE", 3, {0, "format"}, {89, "format"}},
      {"dynamic_variables",
       std::nullopt,
       1,
       {1, "var_collection_level_1", ItemKind::Collection},
       {1, "var_collection_level_1", ItemKind::Collection}},
      {"XValue_00_00", std::nullopt, 32, {0, "LEInputLevelManual_1_0"}, {31, "LEInputLevelManual_1_31"}},
      {"XValue_00_00_com", std::nullopt, 32, {212, "LEInputLevelManual_1_0"}, {243, "LEInputLevelManual_1_31"}},
      {"YValue_00_00", std::nullopt, 32, {0, "LE_InputVolume_1_0"}, {31, "LE_InputVolume_1_31"}},
      {"YValue_00_00_com", std::nullopt, 32, {212, "LE_InputVolume_1_0"}, {243, "LE_InputVolume_1_31"}},
  };
  Component c;
  for (const auto& tc : cases) {
    auto a = array(c, tc.name);
    EXPECT_EQ(a->label, tc.label) << tc.name;
    const auto list = elements(*a);
    ASSERT_EQ(list.size(), tc.count) << tc.name;
    EXPECT_EQ(list.front(), tc.first) << tc.name;
    EXPECT_EQ(list.back(), tc.last) << tc.name;
    EXPECT_EQ(indexes(list).size(), list.size()) << tc.name << ": an index stands twice";
  }
}

TEST(ItemArrays, IndexesAreDeviceParameterNumbersNotPositions) {
  Component c;
  const auto values = elements(*array(c, "variable_array_val"));
  EXPECT_EQ(itemAt(values, 965), "parDetectionWindow");
  EXPECT_EQ(itemAt(values, 0), "parOperationCode");
  EXPECT_EQ(itemAt(values, 36), "parTankShape");
  EXPECT_EQ(values[16], (Element{965, "parDetectionWindow"}));

  const auto units = elements(*array(c, "variable_array_unit"));
  EXPECT_EQ(itemAt(units, 45), "parDistanceUnit");
  EXPECT_EQ(itemAt(units, 56), "parCustomerUnit");
  EXPECT_EQ(itemAt(units, 36), "nul_unit");
  EXPECT_EQ(itemAt(units, 0), "nul_unit");

  // The two index sets differ both ways.
  std::set<std::int32_t> onlyUnit, onlyValue;
  const auto v = indexes(values), u = indexes(units);
  std::set_difference(u.begin(), u.end(), v.begin(), v.end(), std::inserter(onlyUnit, onlyUnit.end()));
  std::set_difference(v.begin(), v.end(), u.begin(), u.end(), std::inserter(onlyValue, onlyValue.end()));
  EXPECT_EQ(onlyUnit, (std::set<std::int32_t>{39, 94, 96, 105, 138, 139, 146, 156, 157, 206}));
  EXPECT_EQ(onlyValue.size(), 24u);
  EXPECT_TRUE(onlyValue.count(965) && onlyValue.count(450) && onlyValue.count(999));
}

TEST(ItemArrays, TablePointsOfTheCommandArraysStartAt212) {
  Component c;
  for (const auto& [arrayName, family] :
       {std::pair{"XValue_00_00_com", "LEInputLevelManual_1_"}, std::pair{"YValue_00_00_com", "LE_InputVolume_1_"}}) {
    const auto list = elements(*array(c, arrayName));
    ASSERT_EQ(list.size(), 32u);
    for (std::int32_t p = 0; p < 32; ++p)
      EXPECT_EQ(list[static_cast<std::size_t>(p)], (Element{212 + p, family + std::to_string(p)})) << arrayName;
  }
}

TEST(ItemArrays, EachElementIsWrittenWholeThenAdded) {
  Component c;
  array(c, "hart_var");
  const Names expected = {
      "Elements [true]",
      "Index [1]",
      "Init [\"device_id\",0]",
      "ItemRef [\"device_id\"]",
      "Description [\"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.\"]",
      "Help [\"\"]",
      "Add [0,0]",
  };
  EXPECT_EQ(writes(c), expected);

  // A label comes before the new list.
  array(c, "format_table");
  const Names w = writes(c);
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0], "Label [\"FORMAT_TABLE\"]");
  EXPECT_EQ(w[1], "Elements [true]");
}

TEST(ItemArrays, DescriptionAndHelpAreEmptyUnlessGiven) {
  Component c;
  for (const std::string name : {"variable_array_val", "variable_array_unit", "format_table", "XValue_00_00"})
    for (const auto& e : array(c, name)->elements->elements) {
      EXPECT_EQ(e->description, "") << name << " " << e->index;
      EXPECT_EQ(e->help, "") << name << " " << e->index;
    }
  const auto pv = array(c, "dynamic_variables")->elements->elements.at(0);
  EXPECT_EQ(pv->description, "PV|fr|VP|de|PV|kt|.b.PV.e.");
  ASSERT_TRUE(pv->help.has_value());
  EXPECT_TRUE(pv->help->starts_with("Primary Variable- Digital representation that tracks the Analog Output"));
  EXPECT_TRUE(
      pv->help->ends_with("|kt|itizi hennsuu - no-maru opere-thinngu mo-dodeno "
                          "anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no dezitaruhyouzidesu."));
}

TEST(ItemArrays, EveryComputationStartsFromANewList) {
  Component c;
  const auto before = array(c, "format_table")->elements;
  const auto again = array(c, "format_table");
  EXPECT_NE(again->elements, before);
  EXPECT_EQ(elements(*again).size(), 3u);
}

// ---- collections ----

struct CollectionCase {
  std::string name;
  std::optional<std::string> label;
  std::size_t count;
  Member first, last;
};

TEST(Collections, EveryCollectionHasItsLabelAndMembers) {
  const std::vector<CollectionCase> cases = {
      {"DTMData", std::nullopt, 2, {"TAG", "tag"}, {"ADDRESSNr", "polling_address"}},
      {"meas_val_unit", "MEAS_VAL_UNIT", 2, {"Units", "parCustomerUnit"}, {"VALUE", "parMeasuredValue"}},
      {"var_collection_level_1",
       "Lvl|fr|Niveau|de|Füllstand|kt|reberu",
       15,
       {"DIGITAL_UNITS", "parCustomerUnit"},
       {"DAMPING_VALUE", "parOutputDamping"}},
      {"col_Linearisation",
       std::nullopt,
       1,
       {"Linearisation", "parLinearisation"},
       {"Linearisation", "parLinearisation"}},
      {"LinearisationMenus",
       std::nullopt,
       1,
       {"DDLin_00", "LinMenu_00", ItemKind::Collection},
       {"DDLin_00", "LinMenu_00", ItemKind::Collection}},
      {"LinearisationMethods",
       std::nullopt,
       1,
       {"DDLin_00", "LinearisationMethods_00", ItemKind::Collection},
       {"DDLin_00", "LinearisationMethods_00", ItemKind::Collection}},
      {"LinearisationTables",
       std::nullopt,
       1,
       {"DDLin_00", "LinearisationArray_00", ItemKind::Collection},
       {"DDLin_00", "LinearisationArray_00", ItemKind::Collection}},
      {"LinearisationVariables",
       std::nullopt,
       1,
       {"DDLin_00", "LinearisationVariables_00", ItemKind::Collection},
       {"DDLin_00", "LinearisationVariables_00", ItemKind::Collection}},
      {"LinearisationArray_00",
       std::nullopt,
       2,
       {"DDLin_XValArr_00", "XValue_00_00", ItemKind::ItemArray},
       {"DDLin_YValArr_00", "YValue_00_00", ItemKind::ItemArray}},
      {"LinearisationMethods_00",
       std::nullopt,
       1,
       {"DDLin_00", "LinearisationMethods_00_00", ItemKind::Collection},
       {"DDLin_00", "LinearisationMethods_00_00", ItemKind::Collection}},
      {"LinearisationVariables_00",
       std::nullopt,
       1,
       {"DDLin_00", "LinearisationVariables_00_00", ItemKind::Collection},
       {"DDLin_00", "LinearisationVariables_00_00", ItemKind::Collection}},
      {"LinMenu_00",
       std::nullopt,
       1,
       {"DDLin_00", "LinMenu_00_00", ItemKind::Menu},
       {"DDLin_00", "LinMenu_00_00", ItemKind::Menu}},
      {"LinearisationMethods_00_00",
       std::nullopt,
       2,
       {"DDLin_WriteTable", "WriteTableToDevice_StdLin", ItemKind::Method},
       {"DDLin_ReadTable", "ReadTableFromDevice_StdLin", ItemKind::Method}},
      {"LinearisationVariables_00_00",
       "Lin-Variables",
       20,
       {"DDLin_StatusCB", "StatusCallback_StdLin"},
       {"DD_DeviceSerialNumber", "parSerialNumber"}},
  };
  Component c;
  for (const auto& tc : cases) {
    auto col = collection(c, tc.name);
    EXPECT_EQ(col->label, tc.label) << tc.name;
    const auto list = members(*col);
    ASSERT_EQ(list.size(), tc.count) << tc.name;
    EXPECT_EQ(list.front(), tc.first) << tc.name;
    EXPECT_EQ(list.back(), tc.last) << tc.name;
    std::set<std::string> names;
    for (const auto& m : list) names.insert(m.name);
    EXPECT_EQ(names.size(), list.size()) << tc.name << ": a member name stands twice";
  }
}

TEST(Collections, DifferentMembersMayShareOneItem) {
  Component c;
  const auto level = members(*collection(c, "var_collection_level_1"));
  ASSERT_EQ(level.size(), 15u);
  EXPECT_EQ(level[12], (Member{"UPPER_RANGE_VALUE", "dummy_float"}));
  EXPECT_EQ(level[13], (Member{"LOWER_RANGE_VALUE", "dummy_float"}));
  EXPECT_EQ(level[0], (Member{"DIGITAL_UNITS", "parCustomerUnit"}));
  EXPECT_EQ(level[11], (Member{"RANGE_UNITS", "parCustomerUnit"}));

  const auto lin = members(*collection(c, "LinearisationVariables_00_00"));
  ASSERT_GE(lin.size(), 3u);
  EXPECT_EQ(lin[0], (Member{"DDLin_StatusCB", "StatusCallback_StdLin"}));
  EXPECT_EQ(lin[1], (Member{"DDLin_Availability", "StatusCallback_StdLin"}));
  EXPECT_EQ(lin[2], (Member{"DDLin_ProgressCB", "ProgressCallback_StdLin"}));
}

TEST(Collections, EachMemberIsWrittenWholeThenAdded) {
  Component c;
  collection(c, "meas_val_unit");
  const Names expected = {
      "Label [\"MEAS_VAL_UNIT\"]",
      "Members [true]",
      "Name [\"Units\"]",
      "Init [\"parCustomerUnit\",0]",
      "ItemRef [\"parCustomerUnit\"]",
      "Description [\"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni\"]",
      "Help [\"\"]",
      "Name [\"VALUE\"]",
      "Init [\"parMeasuredValue\",0]",
      "ItemRef [\"parMeasuredValue\"]",
      "Description [\"\"]",
      "Help [\"\"]",
  };
  // The member list's Add passes nothing; it follows each member's Help.
  Names w = writes(c);
  EXPECT_EQ(w, expected);
  Names ops;
  for (const auto& call : c.host.recorder.calls()) ops.push_back(call.op);
  const auto firstAdd = std::find(ops.begin(), ops.end(), "Add");
  ASSERT_NE(firstAdd, ops.end());
  EXPECT_EQ(*(firstAdd - 1), "Help");
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "Add"), 2);
}

TEST(Collections, EveryComputationStartsFromANewList) {
  Component c;
  const auto before = collection(c, "DTMData")->members;
  const auto again = collection(c, "DTMData");
  EXPECT_NE(again->members, before);
  EXPECT_EQ(members(*again).size(), 2u);
}

// ---- references and dispatch ----

TEST(ArraysAndCollections, ReferencesNameDeclaredItemsOfTheirKind) {
  const auto& vars = qvr::frame::variableNames();
  const std::set<std::string> variables(vars.begin(), vars.end());
  const std::set<std::string> arrays(qvr::relations::arrayNames().begin(), qvr::relations::arrayNames().end());
  const std::set<std::string> collections(qvr::relations::collectionNames().begin(),
                                          qvr::relations::collectionNames().end());
  // Menus and methods are declared by other catalogues; their names are not
  // looked at here.
  auto check = [&](const std::string& where, const std::string& item, ItemKind kind) {
    const std::set<std::string>* known = kind == ItemKind::Variable     ? &variables
                                         : kind == ItemKind::ItemArray  ? &arrays
                                         : kind == ItemKind::Collection ? &collections
                                                                        : nullptr;
    if (known) {
      EXPECT_TRUE(known->count(item)) << where << ": " << item;
    }
  };
  Component c;
  for (const auto& name : qvr::relations::arrayNames())
    for (const auto& e : elements(*array(c, name))) check(name, e.item, e.kind);
  for (const auto& name : qvr::relations::collectionNames())
    for (const auto& m : members(*collection(c, name))) check(name, m.item, m.kind);
}

TEST(ArraysAndCollections, TheHostFindsTheTableVariablesFromTheRootCollection) {
  Component c;
  auto kernel = c.host.kernel();
  auto ref = c.host.factory().NewItemRef();
  ref->Init("LinearisationVariables", ItemKind::Collection);
  auto step = kernel->GetCollection(ref);
  ASSERT_TRUE(step);
  for (const char* next : {"DDLin_00", "DDLin_00"}) {
    auto item = kernel->GetCollectionMember(step, next);
    ASSERT_TRUE(item);
    step = item->AsCollection();
    ASSERT_TRUE(step);
  }
  auto tag = kernel->GetCollectionMember(step, "DD_Tag");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->ItemRef()->Name(), "parTagNumber");

  ref = c.host.factory().NewItemRef();
  ref->Init("dynamic_variables", ItemKind::ItemArray);
  auto pv = kernel->GetArrayElement(kernel->GetItemArray(ref), 1);
  ASSERT_TRUE(pv && pv->AsCollection());
  auto value = kernel->GetCollectionMember(pv->AsCollection(), "DIGITAL_VALUE");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->ItemRef()->Name(), "parMeasuredValue");
}

TEST(ArraysAndCollections, ANameOfTheOtherKindLeavesTheObjectUntouched) {
  Component c;
  auto arrayObject = c.host.itemArray("variable_array_val");
  auto collectionObject = c.host.collection("var_collection_level_1");
  c.host.recorder.clear();
  for (const auto& name : qvr::relations::collectionNames()) {
    host::Ptr<host::IDDItemArray> obj = arrayObject;
    EXPECT_EQ(c.model().ComputeArrayAttrs(c.host.kernel(), c.host.componentModel(), name, obj), arrayObject);
  }
  for (const auto& name : qvr::relations::arrayNames()) {
    host::Ptr<host::IDDCollection> obj = collectionObject;
    EXPECT_EQ(c.model().ComputeCollectionAttrs(c.host.kernel(), c.host.componentModel(), name, obj), collectionObject);
  }
  EXPECT_TRUE(c.host.recorder.calls().empty());
  EXPECT_FALSE(arrayObject->elements || arrayObject->label);
  EXPECT_FALSE(collectionObject->members || collectionObject->label);
}

// Host objects that give back no list where one was just set.
class ListlessArray final : public host::IDDItemArray {
 public:
  void ItemRef(const host::Ptr<host::IDDItemRef>&) override {}
  host::Ptr<host::IDDItem> AsItem() override { return nullptr; }
  void Label(const std::string&) override {}
  void Elements(const host::Ptr<host::IDDArrayElementList>&) override {}
  host::Ptr<host::IDDArrayElementList> Elements() override { return nullptr; }
};

class ListlessCollection final : public host::IDDCollection {
 public:
  void ItemRef(const host::Ptr<host::IDDItemRef>&) override {}
  host::Ptr<host::IDDItem> AsItem() override { return nullptr; }
  void Label(const std::string&) override {}
  void Members(const host::Ptr<host::IDDCollectionMemberList>&) override {}
  host::Ptr<host::IDDCollectionMemberList> Members() override { return nullptr; }
};

TEST(ArraysAndCollections, AMissingListEndsTheCallWithAHostError) {
  qvr::refhost::Host h;
  ListlessArray a;
  ListlessCollection col;
  EXPECT_THROW(qvr::relations::writeArray(0, h.factory(), a), host::HostError);
  EXPECT_THROW(qvr::relations::writeCollection(0, h.factory(), col), host::HostError);
}

}  // namespace
