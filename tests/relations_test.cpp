// Refresh and unit relations: declaration, contents and the order of writes.
#include "relations/relations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frame/declarations.hpp"
#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
namespace host = qvr::host;
namespace refhost = qvr::refhost;
using Names = std::vector<std::string>;

// ComputeRefreshSpecifier on the declared object; the record holds its calls.
host::Ptr<refhost::RefRefreshRelation> refresh(Component& c, const std::string& name) {
  auto relation = c.host.refreshRelation(name);
  if (!relation) throw std::runtime_error("not a declared refresh relation: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDRefreshRelation> obj = relation;
  c.model().ComputeRefreshSpecifier(c.host.kernel(), c.host.componentModel(), name, obj);
  return relation;
}

host::Ptr<refhost::RefUnitRelation> unit(Component& c, const std::string& name) {
  auto relation = c.host.unitRelation(name);
  if (!relation) throw std::runtime_error("not a declared unit relation: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDUnitRelation> obj = relation;
  c.model().ComputeUnitSpecifier(c.host.kernel(), c.host.componentModel(), name, obj);
  return relation;
}

// The names in a relation list; every entry must be a variable reference.
Names variables(const host::Ptr<refhost::RefRelationItemList>& list) {
  Names out;
  if (!list) return out;
  for (const auto& target : list->items) {
    EXPECT_TRUE(target.has_value());
    if (!target) continue;
    EXPECT_EQ(target->kind, host::ItemKind::Variable) << target->name;
    out.push_back(target->name);
  }
  return out;
}

// The calls that pass something (setters, Init, Add), in order; Init with
// the name and kind it was given.
Names writes(const Component& c) {
  Names out;
  for (const auto& call : c.host.recorder.calls())
    if (!call.args.empty()) out.push_back(call.op == "Init" ? "Init " + call.args.dump() : call.op);
  return out;
}

bool contains(const Names& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- declaration ----

TEST(RelationDeclaration, TwentyFiveRelationsRegisteredInOneOrderWithTheirKinds) {
  Component c;
  const auto& entries = c.host.relationList->entries;
  ASSERT_EQ(entries.size(), 25u);
  Names order;
  for (const auto& e : entries) {
    order.push_back(e.name);
    EXPECT_EQ(e.flag, 0) << e.name;
    EXPECT_EQ(e.reserved, 0) << e.name;
    const bool isUnit = e.name.ends_with("_relation");
    EXPECT_EQ(e.kind, isUnit ? host::ItemKind::UnitRelation : host::ItemKind::RefreshRelation) << e.name;
  }
  const Names head = {"parDistanceUnit_online_refresh", "parLevelUllageMode_online_refresh", "parCustomerUnit_relation",
                      "parDistanceUnit_relation", "parMamFilterLength_refresh"};
  EXPECT_EQ(Names(order.begin(), order.begin() + 5), head);
  EXPECT_EQ(order.back(), "parDielectricConstant_refresh");
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 25u);

  // The dispatch lists are that order split by kind.
  Names refreshOrder, unitOrder;
  for (const auto& name : order) (name.ends_with("_relation") ? unitOrder : refreshOrder).push_back(name);
  EXPECT_EQ(qvr::relations::refreshNames(), refreshOrder);
  EXPECT_EQ(qvr::relations::unitNames(), unitOrder);

  // Each relation is also an item of the host, bound to its reference.
  for (const auto& name : refreshOrder) EXPECT_TRUE(c.host.refreshRelation(name)) << name;
  for (const auto& name : unitOrder) EXPECT_TRUE(c.host.unitRelation(name)) << name;
}

TEST(RelationDeclaration, NoListIsWrittenBeforeTheHostAsks) {
  Component c;
  for (const auto& name : qvr::relations::refreshNames()) {
    auto r = c.host.refreshRelation(name);
    EXPECT_FALSE(r->refreshed || r->triggers) << name;
  }
  for (const auto& name : qvr::relations::unitNames()) {
    auto r = c.host.unitRelation(name);
    EXPECT_FALSE(r->unitVariableWritten || r->unitItems) << name;
  }
}

// ---- refresh relation contents ----

struct RefreshCase {
  std::string name;
  Names triggers;
  std::size_t count;
  std::string first, last;
};

const std::vector<RefreshCase>& refreshCases() {
  static const std::vector<RefreshCase> cases = {
      {"parDistanceUnit_online_refresh", {"parDistanceUnit"}, 1, "parCustomerUnit", "parCustomerUnit"},
      {"parLevelUllageMode_online_refresh", {"parLevelUllageMode"}, 2, "parLinearisation", "parCustomerUnit"},
      {"parMamFilterLength_refresh", {"parMamFilterLength"}, 1, "parMamFilterBorder", "parMamFilterBorder"},
      {"parMamFilterBorder_refresh", {"parMamFilterBorder"}, 1, "parMamFilterLength", "parMamFilterLength"},
      {"parOperationMode_refresh", {"parOperationMode"}, 121, "parOperationCode", "parEnvelopeEnergy"},
      {"parLevelUllageMode_refresh", {"parLevelUllageMode"}, 8, "parLinearisation", "parInputLevelHalfAuto"},
      {"parLinearisation_refresh", {"parLinearisation"}, 7, "parCylinderVessel", "parInputLevelHalfAuto"},
      {"parTableNumber_refresh", {"parTableNumber"}, 3, "parInputLevelManual", "parInputVolume"},
      {"parClearLastError_refresh", {"parClearLastError"}, 2, "parLastError", "parClearLastError"},
      {"parMergingEchoes_refresh", {"parMergingEchoes"}, 21, "parMappingAdder", "parUpperAreaPlausibilityFu"},
      {"parReset_refresh", {"parReset"}, 93, "parOperationCode", "parUpperAreaPlausibilityFu"},
      {"parStartMappingRecord_refresh", {"parStartMappingRecord"}, 6, "parSuppressionDistance", "parCheckDistance"},
      {"parCustTankMap_refresh", {"parCustTankMap"}, 2, "parPresMapRange", "parCustTankMap"},
      {"parCheckDistance_refresh", {"parCheckDistance"}, 2, "parSuppressionDistance", "parStartMappingRecord"},
      {"parSimulation_refresh", {"parSimulation"}, 3, "parSimulationValueLevel", "parSimulationValueCurrent"},
      {"parCommAddress_refresh", {"parCommAddress"}, 4, "parCurrentOutputMode", "parFixedCurrentValue"},
      {"parCurrentOutputMode_refresh", {"parCurrentOutputMode"}, 3, "par4mAValue", "parFixedCurrentValue"},
      {"parDaaRdWrValue_refresh", {"parDaaIndex1", "parDaaIndex2"}, 1, "parDaaRdWrValue", "parDaaRdWrValue"},
      {"parCustomerUnit_refresh", {"parCustomerUnit"}, 6, "parMeasuredValue", "par20mAValue"},
      {"parDistanceUnit_refresh", {"parDistanceUnit"}, 40, "parCustomerUnit", "parNoJumpWindowWith"},
      {"parProcessCondition_refresh",
       {"parProcessCondition"},
       16,
       "parPlausibilityFunction",
       "parLevelWithinSafetyDist"},
      {"parTankShape_refresh", {"parTankShape"}, 4, "parPlausibilityFunction", "parFefThreshold"},
      {"parDielectricConstant_refresh", {"parDielectricConstant"}, 3, "parDishBottomDetection", "parFacAdder"},
  };
  return cases;
}

TEST(RefreshRelations, EveryRelationHasItsTriggersAndReadAgainList) {
  ASSERT_EQ(refreshCases().size(), 23u);
  Component c;
  for (const auto& tc : refreshCases()) {
    auto r = refresh(c, tc.name);
    EXPECT_EQ(variables(r->triggers), tc.triggers) << tc.name;
    const Names read = variables(r->refreshed);
    ASSERT_EQ(read.size(), tc.count) << tc.name;
    EXPECT_EQ(read.front(), tc.first) << tc.name;
    EXPECT_EQ(read.back(), tc.last) << tc.name;
  }
}

TEST(RefreshRelations, ListsAreKeptAsWrittenWithDuplicatesAndSelfReferences) {
  Component c;
  const Names distance = variables(refresh(c, "parDistanceUnit_refresh")->refreshed);
  EXPECT_EQ(std::count(distance.begin(), distance.end(), "parTubeDiameter"), 2);
  EXPECT_EQ(distance[18], "parTubeDiameter");
  EXPECT_EQ(distance[20], "parTubeDiameter");
  EXPECT_EQ(std::set<std::string>(distance.begin(), distance.end()).size(), 39u);

  EXPECT_TRUE(contains(variables(refresh(c, "parReset_refresh")->refreshed), "parReset"));
  EXPECT_FALSE(contains(variables(refresh(c, "parOperationMode_refresh")->refreshed), "parOperationMode"));
  EXPECT_TRUE(contains(variables(refresh(c, "parClearLastError_refresh")->refreshed), "parClearLastError"));
}

TEST(RefreshRelations, ReadAgainListThenTriggerListEachFreshAndFilledInOrder) {
  Component c;
  refresh(c, "parDaaRdWrValue_refresh");
  const Names expected = {"RefreshedItems",
                          "Init [\"parDaaRdWrValue\",0]",
                          "Add",
                          "TriggerItems",
                          "Init [\"parDaaIndex1\",0]",
                          "Add",
                          "Init [\"parDaaIndex2\",0]",
                          "Add"};
  EXPECT_EQ(writes(c), expected);
}

TEST(RefreshRelations, EveryComputationStartsFromNewLists) {
  Component c;
  auto first = refresh(c, "parTableNumber_refresh");
  const auto before = first->refreshed;
  auto again = refresh(c, "parTableNumber_refresh");
  EXPECT_NE(again->refreshed, before);
  EXPECT_EQ(variables(again->refreshed).size(), 3u);
  EXPECT_EQ(variables(again->triggers).size(), 1u);
}

// ---- unit relations ----

TEST(UnitRelations, UnitVariableThenTheVariablesShownInItsUnit) {
  Component c;
  auto customer = unit(c, "parCustomerUnit_relation");
  ASSERT_TRUE(customer->unitVariable.has_value());
  EXPECT_EQ(customer->unitVariable->name, "parCustomerUnit");
  EXPECT_EQ(customer->unitVariable->kind, host::ItemKind::Variable);
  EXPECT_EQ(variables(customer->unitItems), (Names{"parMeasuredValue", "parInputVolume", "parMaxVolume",
                                                   "parSimulationValueVolume", "par4mAValue", "par20mAValue"}));
  const Names w = writes(c);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], "Init [\"parCustomerUnit\",0]");
  EXPECT_EQ(w[1], "UnitVariable");
  EXPECT_EQ(w[2], "UnitItems");
  EXPECT_EQ(w[3], "Init [\"parMeasuredValue\",0]");

  auto distance = unit(c, "parDistanceUnit_relation");
  ASSERT_TRUE(distance->unitVariable.has_value());
  EXPECT_EQ(distance->unitVariable->name, "parDistanceUnit");
  const Names items = variables(distance->unitItems);
  ASSERT_EQ(items.size(), 18u);
  EXPECT_EQ(items[0], "parAbsMaxMessDist");
  EXPECT_EQ(items[1], "parAbsMaxMessDist_displayed");
  EXPECT_EQ(items[17], "parFullCalibration");
}

// ---- references and dispatch ----

TEST(Relations, EveryNamedVariableIsADeclaredVariable) {
  const auto& declared = qvr::frame::variableNames();
  const std::set<std::string> known(declared.begin(), declared.end());
  Component c;
  for (const auto& name : qvr::relations::refreshNames()) {
    auto r = refresh(c, name);
    for (const auto& v : variables(r->refreshed)) EXPECT_TRUE(known.count(v)) << name << ": " << v;
    for (const auto& v : variables(r->triggers)) EXPECT_TRUE(known.count(v)) << name << ": " << v;
  }
  for (const auto& name : qvr::relations::unitNames()) {
    auto r = unit(c, name);
    EXPECT_TRUE(known.count(r->unitVariable->name)) << name;
    for (const auto& v : variables(r->unitItems)) EXPECT_TRUE(known.count(v)) << name << ": " << v;
  }
}

TEST(Relations, ANameOfTheOtherRelationKindLeavesTheObjectUntouched) {
  Component c;
  auto unitObject = c.host.unitRelation("parDistanceUnit_relation");
  c.host.recorder.clear();
  for (const auto& name : qvr::relations::refreshNames()) {
    host::Ptr<host::IDDUnitRelation> obj = unitObject;
    EXPECT_EQ(c.model().ComputeUnitSpecifier(c.host.kernel(), c.host.componentModel(), name, obj), unitObject);
  }
  EXPECT_TRUE(c.host.recorder.calls().empty());
  EXPECT_FALSE(unitObject->unitVariableWritten || unitObject->unitItems);

  auto refreshObject = c.host.refreshRelation("parDistanceUnit_refresh");
  for (const std::string name : {"parCustomerUnit_relation", "parDistanceUnit_relation", "pardistanceunit_refresh"}) {
    host::Ptr<host::IDDRefreshRelation> obj = refreshObject;
    EXPECT_EQ(c.model().ComputeRefreshSpecifier(c.host.kernel(), c.host.componentModel(), name, obj), refreshObject);
  }
  EXPECT_TRUE(c.host.recorder.calls().empty());
  EXPECT_FALSE(refreshObject->refreshed || refreshObject->triggers);
}

// A host whose relation gives back no list where one was just set.
class ListlessRefresh final : public host::IDDRefreshRelation {
 public:
  void ItemRef(const host::Ptr<host::IDDItemRef>&) override {}
  host::Ptr<host::IDDItem> AsItem() override { return nullptr; }
  void RefreshedItems(const host::Ptr<host::IDDRelationItemList>&) override {}
  host::Ptr<host::IDDRelationItemList> RefreshedItems() override { return nullptr; }
  void TriggerItems(const host::Ptr<host::IDDRelationItemList>&) override {}
  host::Ptr<host::IDDRelationItemList> TriggerItems() override { return nullptr; }
};

class ListlessUnit final : public host::IDDUnitRelation {
 public:
  void ItemRef(const host::Ptr<host::IDDItemRef>&) override {}
  host::Ptr<host::IDDItem> AsItem() override { return nullptr; }
  void UnitVariable(const host::Ptr<host::IDDItemRef>&) override {}
  void UnitItems(const host::Ptr<host::IDDRelationItemList>&) override {}
  host::Ptr<host::IDDRelationItemList> UnitItems() override { return nullptr; }
};

TEST(Relations, AMissingListEndsTheCallWithAHostError) {
  qvr::refhost::Host h;
  ListlessRefresh refreshObject;
  ListlessUnit unitObject;
  EXPECT_THROW(qvr::relations::writeRefresh(0, h.factory(), refreshObject), host::HostError);
  EXPECT_THROW(qvr::relations::writeUnit(0, h.factory(), unitObject), host::HostError);
}

}  // namespace
