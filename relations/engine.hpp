// Writes one catalogue row into the host's object of its kind. Every
// computation builds fresh lists, so nothing of an earlier one is kept.
#pragma once

#include "host/object_factory.hpp"
#include "relations/rows.hpp"

namespace qvr::relations {

// A new list as RefreshedItems, filled; then a new list as TriggerItems,
// filled.
void write(const RefreshRow& row, host::IHostObjectFactory& factory, host::IDDRefreshRelation& relation);
// UnitVariable, then a new list as UnitItems, filled.
void write(const UnitRow& row, host::IHostObjectFactory& factory, host::IDDUnitRelation& relation);
// Label where the row has one, then a new element list, filled element by
// element (index, reference, description, help).
void write(const ArrayRow& row, host::IHostObjectFactory& factory, host::IDDItemArray& array);
// Label where the row has one, then a new member list, filled member by
// member (name, reference, description, help).
void write(const CollectionRow& row, host::IHostObjectFactory& factory, host::IDDCollection& collection);

}  // namespace qvr::relations
