// Row formats of the relation, item array and collection catalogues. Every
// catalogue is fixed data: no row has a condition, so a computation writes
// the same contents each time it is asked.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/types.hpp"

namespace qvr::relations {

using VariableNames = std::span<const std::string_view>;

// After one of the triggers changed, the host reads the refreshed variables
// again. A list may name a variable twice; the host gets it as written.
struct RefreshRow {
  std::string_view name;
  VariableNames triggers;
  VariableNames refreshed;
};

// The variables whose values are shown in the unit the unit variable holds.
struct UnitRow {
  std::string_view name;
  std::string_view unitVariable;
  VariableNames items;
};

// One array element: index (a device parameter number, not a position) and
// the item it stands for.
struct ElementRow {
  std::int32_t index = 0;
  std::string_view item;
  host::ItemKind kind = host::ItemKind::Variable;
  const char* description = "";
  const char* help = "";
};

// Elements made by rule: every point p of a linearisation table family
// (level or volume values) at index firstIndex + p.
struct TablePoints {
  std::int32_t firstIndex = 0;
  std::string_view family{};
};

// An item array: listed elements, or table points when a family is given.
// A null label is not written.
struct ArrayRow {
  std::string_view name;
  const char* label = nullptr;
  std::span<const ElementRow> elements{};
  TablePoints points{};
};

struct MemberRow {
  std::string_view name;
  std::string_view item;
  host::ItemKind kind = host::ItemKind::Variable;
  const char* description = "";
};

// A collection; a null label is not written.
struct CollectionRow {
  std::string_view name;
  const char* label = nullptr;
  std::span<const MemberRow> members{};
};

// The catalogues, each in declaration order.
std::span<const RefreshRow> refreshRows();
std::span<const UnitRow> unitRows();
std::span<const ArrayRow> arrayRows();
std::span<const CollectionRow> collectionRows();

}  // namespace qvr::relations
