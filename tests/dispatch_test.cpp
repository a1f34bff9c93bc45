// Declaration and name dispatch of the data model.
#include <gtest/gtest.h>

#include "support/fixture.hpp"
#include "variables/catalogue.hpp"

namespace {

using qvr::testing::Component;
namespace host = qvr::host;

TEST(Declaration, VariablesAreDeclaredOnceInDeclarationOrderWithoutAttributes) {
  Component c;
  const auto& order = qvr::variables::declarationOrder();
  ASSERT_EQ(order.size(), 318u);
  std::vector<std::string> declared;
  for (const auto& item : c.host.items())
    if (item->ItemRef()->Kind() == host::ItemKind::Variable) declared.push_back(item->ItemRef()->Name());
  EXPECT_EQ(declared, order);
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size());
  // Nothing but the declaration happened: no variable carries an attribute.
  for (const auto& name : order)
    EXPECT_EQ(qvr::refhost::variableJson(*c.object(name)), nlohmann::json::object()) << name;
}

TEST(Declaration, EachDeclarationCreatesBindsAndAddsInThatOrder) {
  qvr::refhost::Host h;
  std::unique_ptr<host::IDDDataModel> model(QVR_CreateDDDataModel(&h.factory()));
  // InitVariables needs neither list.
  model->InitVariables(h.componentModel(), nullptr, nullptr);
  const auto& calls = h.recorder.calls();
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(calls[0].op, "NewVariable");
  EXPECT_EQ(calls[1].op, "NewItemRef");
  EXPECT_EQ(calls[2].op, "Init");
  EXPECT_EQ(calls[2].args, nlohmann::json({"__QVR__DynAvailTime", 0}));
  EXPECT_EQ(calls[3].op, "ItemRef");
  EXPECT_EQ(calls[4].op, "AsItem");
  EXPECT_EQ(calls[5].op, "Items");
  EXPECT_EQ(calls[6].op, "Add");
  EXPECT_EQ(calls[6].args, nlohmann::json::array({"__QVR__DynAvailTime"}));
  EXPECT_EQ(h.items().size(), 318u);
  EXPECT_TRUE(h.commandList->entries.empty());
  EXPECT_TRUE(h.relationList->entries.empty());
}

TEST(Declaration, InitEditDisplaysAddsNothing) {
  Component c;
  const auto before = c.host.items().size();
  c.model().InitEditDisplays(c.host.componentModel(), c.host.commandList, c.host.relationList);
  EXPECT_EQ(c.host.items().size(), before);
}

// Names are outside input: anything but an exact, whole, case-sensitive
// match is an unknown name, and an unknown name writes nothing.
TEST(Dispatch, UnknownNamesLeaveTheObjectUntouched) {
  const std::vector<std::string> names = {
      "",
      "MESSAGE",
      "Message",
      " message",
      "message ",
      "mes sage",
      std::string("message\0", 8),
      std::string("mess\0age", 8),
      "message\xff",
      "\xc3\x28",
      std::string(100000, 'm'),
      "parTankShape_",
      "LEInputLevelManual_1_32",
  };
  for (const auto& name : names) {
    Component c;
    auto fresh = std::make_shared<qvr::refhost::RefVariable>(c.host, c.host.recorder);
    fresh->classFlags[3] = true;
    host::Ptr<host::IDDVariable> obj = fresh;
    c.host.recorder.clear();
    auto returned = c.model().ComputeVarAttrs(c.host.kernel(), c.host.componentModel(), name, obj);
    EXPECT_EQ(returned, obj);
    EXPECT_EQ(c.model().ComputeVarType(c.host.kernel(), c.host.componentModel(), name, obj), obj);
    EXPECT_FALSE(fresh->label.has_value());
    EXPECT_EQ(fresh->classFlags[3], true);
    fresh->hostValid = false;
    EXPECT_FALSE(c.model().ComputeVarValidity(c.host.kernel(), c.host.componentModel(), name, obj));
    fresh->hostValid = true;
    EXPECT_TRUE(c.model().ComputeVarValidity(c.host.kernel(), c.host.componentModel(), name, obj));
    EXPECT_TRUE(c.host.recorder.calls().size() <= 2u);  // at most the two Valid reads
  }
}

TEST(Dispatch, ComputeVarTypeLeavesTheSameObjectAsComputeVarAttrs) {
  Component attrs, type;
  auto run = [](Component& c, const std::string& name, auto operation) {
    host::Ptr<host::IDDVariable> obj = c.object(name);
    std::string error;
    try {
      (c.model().*operation)(c.host.kernel(), c.host.componentModel(), name, obj);
    } catch (const std::exception& e) {
      error = e.what();
    }
    return std::make_pair(qvr::refhost::variableJson(*c.object(name)), error);
  };
  for (const auto& name : qvr::variables::declarationOrder())
    EXPECT_EQ(run(attrs, name, &host::IDDDataModel::ComputeVarAttrs),
              run(type, name, &host::IDDDataModel::ComputeVarType))
        << name;
}

TEST(Dispatch, KindsWithoutItemsReturnTheirObjectUnchanged) {
  Component c;
  host::Ptr<host::IDDEditDisplay> display;
  host::Ptr<host::IDDWriteAsOne> writeAsOne;
  EXPECT_EQ(c.model().ComputeEditDisplayAttrs(c.host.kernel(), c.host.componentModel(), "message", display), display);
  EXPECT_EQ(c.model().ComputeWriteAsOneSpecifier(c.host.kernel(), c.host.componentModel(), "x", writeAsOne),
            writeAsOne);
}

TEST(Dispatch, GetCompilerAttrsGivesANewEmptyCollectionEachTime) {
  Component c;
  auto first = c.model().GetCompilerAttrs();
  auto second = c.model().GetCompilerAttrs();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Count(), 0);
}

}  // namespace
