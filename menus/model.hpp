// The menu catalogue's row format. A row holds a menu's label and its entries
// in order; an entry names what it shows, whether it is present and whether
// it is read-only. Conditional parts are small named rules (conditions.hpp)
// that read current values through Reads each time they are evaluated.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "variables/reads.hpp"

namespace qvr::menus {

using variables::Reads;
using Condition = bool (*)(Reads&);

// Menu-entry qualifier READ_ONLY; the only qualifier the menus set.
inline constexpr std::int32_t kReadOnlyQualifier = 1;

// When an entry carries the read-only qualifier: never, always, or while a
// condition holds.
struct ReadOnly {
  enum class Kind : std::uint8_t { Never, Always, When };
  Kind kind = Kind::Never;
  Condition condition = nullptr;
};
constexpr ReadOnly readOnlyWhen(Condition c) { return {ReadOnly::Kind::When, c}; }

// Where the description source places an array-element entry, for the report
// of an element the host does not have. The entry stands on different lines
// in its read-only and in its writable form.
struct SourcePlace {
  std::int32_t lineReadOnly = 0;
  std::int32_t lineOtherwise = 0;
  std::int32_t column = 0;
};

struct Entry {
  // How the reference is obtained: a named item, an element of an item
  // array or a member of a collection, both found through the kernel.
  enum class Form : std::uint8_t { Item, ArrayElement, CollectionMember };
  Form form = Form::Item;
  std::string_view name{};  // the item, or the array or collection
  host::ItemKind kind = host::ItemKind::Variable;
  std::int32_t index = 0;     // ArrayElement
  std::string_view member{};  // CollectionMember
  ReadOnly readOnly{};
  Condition shown = nullptr;  // when set, the entry is present only while it holds
  SourcePlace place{};        // ArrayElement

  constexpr Entry shownWhen(Condition c) const {
    Entry e = *this;
    e.shown = c;
    return e;
  }
};

constexpr Entry var(std::string_view name, ReadOnly readOnly = {}) {
  return {.name = name, .kind = host::ItemKind::Variable, .readOnly = readOnly};
}
constexpr Entry menu(std::string_view name) { return {.name = name, .kind = host::ItemKind::Menu}; }
constexpr Entry method(std::string_view name) { return {.name = name, .kind = host::ItemKind::Method}; }
constexpr Entry element(std::string_view array, std::int32_t index, ReadOnly readOnly, SourcePlace place) {
  return {.form = Entry::Form::ArrayElement,
          .name = array,
          .kind = host::ItemKind::ItemArray,
          .index = index,
          .readOnly = readOnly,
          .place = place};
}
constexpr Entry member(std::string_view collection, std::string_view member, ReadOnly readOnly = {}) {
  return {.form = Entry::Form::CollectionMember,
          .name = collection,
          .kind = host::ItemKind::Collection,
          .member = member,
          .readOnly = readOnly};
}

struct MenuRow {
  std::string_view name;
  const char* label = nullptr;  // nullptr: the menu sets no label
  std::span<const Entry> entries;
};

}  // namespace qvr::menus
