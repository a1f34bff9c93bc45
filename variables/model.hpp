// The variable catalogue's row format. One row holds a variable's whole
// description; conditional attributes are small named rules (rules.hpp) that
// read current values through Reads each time they are evaluated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "host/type_codes.hpp"
#include "variables/reads.hpp"

namespace qvr::variables {

using Condition = bool (*)(Reads&);
using NumberRule = double (*)(Reads&);
using TextRule = const char* (*)(Reads&);
// Converts a bound given in the row's base unit into the displayed unit.
using Conversion = double (*)(Reads&, double);

// Class flags 0 to 12 as a bit mask.
using ClassMask = std::uint16_t;
constexpr ClassMask classes(std::initializer_list<int> indexes) {
  ClassMask mask = 0;
  for (int i : indexes) mask = static_cast<ClassMask>(mask | (1u << i));
  return mask;
}

// Handling: untouched, or reset then the read flag and/or the write flag.
// A write condition is evaluated after the read flag is set.
struct Handling {
  enum class Kind : std::uint8_t { Untouched, ReadOnly, WriteOnly, ReadWrite, ReadWriteWhen };
  Kind kind = Kind::Untouched;
  Condition write = nullptr;
};
constexpr Handling writeWhen(Condition c) { return {Handling::Kind::ReadWriteWhen, c}; }

struct Bound {
  enum class Kind : std::uint8_t { None, Constant, Converted, Variable, NegatedVariable, Rule };
  Kind kind = Kind::None;
  double value = 0;
  Conversion convert = nullptr;
  std::string_view variable{};
  NumberRule rule = nullptr;
};
constexpr Bound constant(double v) { return {Bound::Kind::Constant, v}; }
constexpr Bound converted(double v, Conversion c) { return {Bound::Kind::Converted, v, c}; }
constexpr Bound fromVariable(std::string_view name) { return {Bound::Kind::Variable, 0, nullptr, name}; }
constexpr Bound negatedVariable(std::string_view name) { return {Bound::Kind::NegatedVariable, 0, nullptr, name}; }
constexpr Bound byRule(NumberRule r) { return {Bound::Kind::Rule, 0, nullptr, {}, r}; }

// Constant unit: a fixed text or a rule; neither means no unit is written.
struct Unit {
  const char* text = nullptr;
  TextRule rule = nullptr;
};
constexpr Unit unitText(const char* t) { return {t, nullptr}; }
constexpr Unit unitRule(TextRule r) { return {nullptr, r}; }

// An enumeration entry: a literal description, or one copied from the entry
// of the same value of another variable. A condition makes it conditional.
struct EnumEntryRow {
  std::int32_t value = 0;
  const char* description = "";
  const char* help = "";
  std::string_view copyFrom{};
  Condition when = nullptr;
};

// One output status of a bit entry's status class.
enum class OutputFlag : std::uint8_t { None, Manual, Bad };

// A bit entry. Copied entries get an empty status class; every other entry a
// new status class with the given flags and at most one output status.
struct BitEntryRow {
  std::int32_t bit = 0;
  const char* description = "";
  std::uint16_t statusFlags = 0;  // bit i set: status class flag i is true
  OutputFlag output = OutputFlag::None;
  std::int32_t outputKind = 0;
  std::string_view copyFrom{};
};
constexpr std::uint16_t statusFlags(std::initializer_list<int> indexes) {
  std::uint16_t mask = 0;
  for (int i : indexes) mask = static_cast<std::uint16_t>(mask | (1u << i));
  return mask;
}

// The codes are the host interface's; one list serves both sides.
using TypeCode = host::TypeCode;

struct TypeSpec {
  TypeCode code = TypeCode::Float;
  std::int16_t size = 0;           // 0: size not written (float)
  const char* display = nullptr;   // null: keeps "%G"
  const char* edit = nullptr;      // null: keeps "%G"
  TextRule displayRule = nullptr;  // display format chosen at request time
  Bound min{};
  Bound max{};
  std::span<const EnumEntryRow> entries{};
  std::span<const BitEntryRow> bits{};
  std::string_view indexArray{};  // index types: the item array
};

// Enumerated and bit-enumerated types (size in bytes).
constexpr TypeSpec enumerated(std::span<const EnumEntryRow> entries, std::int16_t size = 1) {
  return {.code = TypeCode::Enumerated, .size = size, .entries = entries};
}
constexpr TypeSpec bitEnumerated(std::span<const BitEntryRow> bits) {
  return {.code = TypeCode::BitEnumerated, .size = 1, .bits = bits};
}

struct Actions {
  std::span<const std::string_view> preEdit{};
  std::span<const std::string_view> postEdit{};
  std::span<const std::string_view> preRead{};
  std::span<const std::string_view> postRead{};
  std::span<const std::string_view> postWrite{};
};

struct Validity {
  enum class Kind : std::uint8_t { NoRule, Always, Never, When };
  Kind kind = Kind::NoRule;
  Condition rule = nullptr;
};
constexpr Validity validWhen(Condition c) { return {Validity::Kind::When, c}; }

struct VarRow {
  std::string_view name;
  const char* label = nullptr;  // null: no label written
  const char* help = nullptr;   // null: no help written
  ClassMask classes = 0;
  Handling handling{};
  Unit unit{};
  TypeSpec type{};
  Actions actions{};
  Validity validity{};
};

}  // namespace qvr::variables
