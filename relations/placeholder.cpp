// PLACEHOLDER until the relation, array and collection catalogues land.
#include "relations/relations.hpp"

namespace qvr::relations {
namespace {
const std::vector<std::string>& none() {
  static const std::vector<std::string> empty;
  return empty;
}
}  // namespace
const std::vector<RelationName>& relationOrder() {
  static const std::vector<RelationName> empty;
  return empty;
}
const std::vector<std::string>& refreshNames() { return none(); }
const std::vector<std::string>& unitNames() { return none(); }
void writeRefresh(std::size_t, host::IHostObjectFactory&, host::IDDRefreshRelation&) {}
void writeUnit(std::size_t, host::IHostObjectFactory&, host::IDDUnitRelation&) {}
const std::vector<std::string>& arrayNames() { return none(); }
const std::vector<std::string>& collectionNames() { return none(); }
void writeArray(std::size_t, host::IHostObjectFactory&, host::IDDItemArray&) {}
void writeCollection(std::size_t, host::IHostObjectFactory&, host::IDDCollection&) {}
}  // namespace qvr::relations
