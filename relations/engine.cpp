#include "relations/engine.hpp"

#include <string>

#include "host/required.hpp"
#include "variables/catalogue.hpp"

namespace qvr::relations {

namespace {

using host::Ptr;

// A host call that gives no object where one is needed ends the call.
using host::required;

// Every reference the component hands out is a new one.
Ptr<host::IDDItemRef> reference(host::IHostObjectFactory& factory, std::string_view item, host::ItemKind kind) {
  auto ref = required(factory.NewItemRef(), "NewItemRef", item);
  ref->Init(std::string(item), kind);
  return ref;
}

void fill(host::IDDRelationItemList& list, VariableNames variables, host::IHostObjectFactory& factory) {
  for (auto variable : variables) list.Add(reference(factory, variable, host::ItemKind::Variable));
}

void addElement(host::IDDArrayElementList& list, const ElementRow& e, host::IHostObjectFactory& factory,
                std::string_view array) {
  auto element = required(factory.NewArrayElement(), "NewArrayElement", array);
  element->Index(e.index);
  element->ItemRef(reference(factory, e.item, e.kind));
  element->Description(e.description);
  element->Help(e.help);
  list.Add(element, 0, 0);
}

}  // namespace

void write(const RefreshRow& row, host::IHostObjectFactory& factory, host::IDDRefreshRelation& relation) {
  relation.RefreshedItems(required(factory.NewRelationItemList(), "NewRelationItemList", row.name));
  fill(*required(relation.RefreshedItems(), "RefreshedItems", row.name), row.refreshed, factory);
  relation.TriggerItems(required(factory.NewRelationItemList(), "NewRelationItemList", row.name));
  fill(*required(relation.TriggerItems(), "TriggerItems", row.name), row.triggers, factory);
}

void write(const UnitRow& row, host::IHostObjectFactory& factory, host::IDDUnitRelation& relation) {
  relation.UnitVariable(reference(factory, row.unitVariable, host::ItemKind::Variable));
  relation.UnitItems(required(factory.NewRelationItemList(), "NewRelationItemList", row.name));
  fill(*required(relation.UnitItems(), "UnitItems", row.name), row.items, factory);
}

void write(const ArrayRow& row, host::IHostObjectFactory& factory, host::IDDItemArray& array) {
  if (row.label) array.Label(row.label);
  array.Elements(required(factory.NewArrayElementList(), "NewArrayElementList", row.name));
  auto elements = required(array.Elements(), "Elements", row.name);
  for (const auto& e : row.elements) addElement(*elements, e, factory, row.name);
  if (row.points.family.empty()) return;
  for (int p = 0; p < variables::kTablePoints; ++p) {
    const std::string item = variables::tablePointName(row.points.family, p);
    addElement(*elements, {.index = row.points.firstIndex + p, .item = item}, factory, row.name);
  }
}

void write(const CollectionRow& row, host::IHostObjectFactory& factory, host::IDDCollection& collection) {
  if (row.label) collection.Label(row.label);
  collection.Members(required(factory.NewCollectionMemberList(), "NewCollectionMemberList", row.name));
  auto members = required(collection.Members(), "Members", row.name);
  for (const auto& m : row.members) {
    auto member = required(factory.NewCollectionMember(), "NewCollectionMember", row.name);
    member->Name(std::string(m.name));
    member->ItemRef(reference(factory, m.item, m.kind));
    member->Description(m.description);
    member->Help("");
    members->Add(member);
  }
}

}  // namespace qvr::relations
