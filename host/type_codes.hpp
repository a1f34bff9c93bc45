// The type codes a variable's type carries (IDDVariableType::TypeCode): the
// component writes them, every host-side reader decodes them from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvr::host {

enum class TypeCode : std::int32_t {
  Float = 0,
  Integer = 2,
  Unsigned = 3,
  Enumerated = 4,
  BitEnumerated = 5,
  Index = 6,
  PackedAscii = 8,
  Ascii = 8,  // this device sends every text as packed ASCII
  Date = 11,
};

constexpr std::int32_t code(TypeCode type) { return static_cast<std::int32_t>(type); }

constexpr bool is(std::int32_t code, TypeCode type) { return code == static_cast<std::int32_t>(type); }

// The name a person reads for a type code: "float", "integer", "unsigned",
// "enumerated", "bit-enumerated", "index", "text", "date"; empty for a code
// this device does not use.
constexpr std::string_view typeName(std::int32_t code) {
  switch (code) {
    case 0:
      return "float";
    case 2:
      return "integer";
    case 3:
      return "unsigned";
    case 4:
      return "enumerated";
    case 5:
      return "bit-enumerated";
    case 6:
      return "index";
    case 8:
      return "text";
    case 11:
      return "date";
    default:
      return {};
  }
}

// typeName, or "type N" for a code without a name (data set files and
// messages write it so).
inline std::string typeNameOrCode(std::int32_t code) {
  const std::string_view name = typeName(code);
  return name.empty() ? "type " + std::to_string(code) : std::string(name);
}

}  // namespace qvr::host
