// How one variable travels in a command's data: its type code and size as
// the device description gives them, and the conversion between a current
// value and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hart/transport.hpp"
#include "host/types.hpp"

namespace qvr::simulator {

// Type codes of the description's variable types.
namespace type_code {
inline constexpr int kFloat = 0;
inline constexpr int kInteger = 2;
inline constexpr int kUnsigned = 3;
inline constexpr int kEnumerated = 4;
inline constexpr int kBitEnumerated = 5;
inline constexpr int kIndex = 6;
inline constexpr int kPackedAscii = 8;
inline constexpr int kDate = 11;
}  // namespace type_code

struct WireType {
  int code = type_code::kFloat;
  int size = 0;  // bytes; characters for packed ASCII; unused for float

  bool isFloat() const { return code == type_code::kFloat; }
  bool isText() const { return code == type_code::kPackedAscii; }
  bool isDate() const { return code == type_code::kDate; }
  bool isInteger() const { return !isFloat() && !isText() && !isDate(); }
  bool isSigned() const { return code == type_code::kInteger; }
  // Bytes the value takes in a command's data.
  std::size_t bytes() const;
};

// Appends the value's bytes. Throws hart::EncodingError when the value does
// not fit the type (a text for a number, an integer too wide, a character
// packed ASCII cannot carry, a malformed date).
void encodeValue(hart::Bytes& out, const WireType& type, const host::Value& value);

// Reads exactly type.bytes() bytes. Texts lose their padding blanks; dates
// come back as "YYYY-MM-DD", also when the bytes are no date (day or month
// 0), which encodeValue then refuses: normalised() tells whether the device
// can hold a value.
host::Value decodeValue(const WireType& type, std::span<const std::uint8_t> bytes);

// The value as the device keeps it: a float rounded to single precision, a
// text in upper case without trailing blanks, an integer as such. Throws
// hart::EncodingError as encodeValue does.
host::Value normalised(const WireType& type, const host::Value& value);

// A value as a number, for comparisons and arithmetic; nothing for texts.
std::optional<double> numberOf(const host::Value& value);

}  // namespace qvr::simulator
