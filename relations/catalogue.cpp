// The declaration orders of relations, item arrays and collections, and the
// writers the name dispatch calls with a position in those orders.
#include <stdexcept>

#include "relations/engine.hpp"
#include "relations/relations.hpp"
#include "relations/rows.hpp"

namespace qvr::relations {

namespace {

// Refresh and unit relations are declared in one list: the unit relations
// stand after the two online refresh relations.
constexpr std::size_t kUnitRelationsAfter = 2;

// Copies each row's name into a new string vector in row order, so index i of the result names
// rows[i]; reserving first means the vector never regrows while filling.
template <class Row>
std::vector<std::string> namesOf(std::span<const Row> rows) {
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const auto& row : rows) names.emplace_back(row.name);
  return names;
}

// Looks a row up by its position in the declaration order, with a bounds check.
template <class Row>
const Row& rowAt(std::span<const Row> rows, std::size_t position) {
  // A position at or past the end throws std::out_of_range instead of reading past the span, so a
  // dispatch with a wrong position fails at once.
  if (position >= rows.size()) throw std::out_of_range("no catalogue row at this position");
  return rows[position];
}

}  // namespace

const std::vector<RelationName>& relationOrder() {
  // Built on the first call and kept for the program's life. Example: with refresh rows R0, R1, R2
  // and unit rows U0, U1, the order is R0, R1, U0, U1, R2.
  static const std::vector<RelationName> order = [] {
    std::vector<RelationName> out;
    const auto refresh = refreshRows();
    for (std::size_t i = 0; i < refresh.size(); ++i) {
      // The unit rows are pushed when the loop reaches refresh position 2, just before that
      // refresh row, so they sit between the online refresh relations and the rest.
      if (i == kUnitRelationsAfter)
        for (const auto& unit : unitRows()) out.push_back({std::string(unit.name), host::ItemKind::UnitRelation});
      out.push_back({std::string(refresh[i].name), host::ItemKind::RefreshRelation});
    }
    return out;
  }();
  return order;
}

// Cached on first call; position i here is the same row that writeRefresh(i, ...) writes, which
// the name dispatch relies on.
const std::vector<std::string>& refreshNames() {
  static const auto names = namesOf(refreshRows());
  return names;
}

const std::vector<std::string>& unitNames() {
  static const auto names = namesOf(unitRows());
  return names;
}

const std::vector<std::string>& arrayNames() {
  static const auto names = namesOf(arrayRows());
  return names;
}

const std::vector<std::string>& collectionNames() {
  static const auto names = namesOf(collectionRows());
  return names;
}

// Overload resolution on the row type picks the matching write; an out-of-range position throws
// before anything is written to the relation.
void writeRefresh(std::size_t position, host::IHostObjectFactory& factory, host::IDDRefreshRelation& relation) {
  write(rowAt(refreshRows(), position), factory, relation);
}

void writeUnit(std::size_t position, host::IHostObjectFactory& factory, host::IDDUnitRelation& relation) {
  write(rowAt(unitRows(), position), factory, relation);
}

void writeArray(std::size_t position, host::IHostObjectFactory& factory, host::IDDItemArray& array) {
  write(rowAt(arrayRows(), position), factory, array);
}

void writeCollection(std::size_t position, host::IHostObjectFactory& factory, host::IDDCollection& collection) {
  write(rowAt(collectionRows(), position), factory, collection);
}

}  // namespace qvr::relations
