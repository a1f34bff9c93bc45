// Refresh and unit relations, item arrays and collections: declaration
// orders and the writers that fill one object. Their contents are fixed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/component.hpp"

namespace qvr::relations {

struct RelationName {
  std::string name;
  host::ItemKind kind;  // RefreshRelation or UnitRelation
};

// The 25 relations in declaration order (refresh and unit relations mixed).
const std::vector<RelationName>& relationOrder();
// The 23 refresh relations and the 2 unit relations, each in declaration
// order (the dispatch order of their Compute operation).
const std::vector<std::string>& refreshNames();
const std::vector<std::string>& unitNames();
void writeRefresh(std::size_t position, host::IHostObjectFactory& factory, host::IDDRefreshRelation& relation);
void writeUnit(std::size_t position, host::IHostObjectFactory& factory, host::IDDUnitRelation& relation);

// The 9 item arrays and 14 collections in declaration order.
const std::vector<std::string>& arrayNames();
const std::vector<std::string>& collectionNames();
void writeArray(std::size_t position, host::IHostObjectFactory& factory, host::IDDItemArray& array);
void writeCollection(std::size_t position, host::IHostObjectFactory& factory, host::IDDCollection& collection);

}  // namespace qvr::relations
