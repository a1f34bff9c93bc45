// Logical bit shifts over a value that carries its own integer type, and a
// test of a double for NaN or infinity. The component offers these helpers
// to the host; nothing in the component calls them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace qvr::support {

// A dynamically typed value as the host passes it: empty, a Boolean, one of
// the integer widths, a real or a text. The shifts accept the unsigned
// 8-bit, signed 16-bit and signed 32-bit integers and reject the rest.
using TypedValue = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t, float,
                                double, std::string>;

// Raised by a shift given a value of a type it does not shift.
class BinaryShiftError : public std::invalid_argument {
 public:
  // The standard "invalid argument" code.
  static constexpr std::uint32_t kInvalidArgument = 0x80070057;

  explicit BinaryShiftError(std::string source)
      : std::invalid_argument("wrong data type"), source_(std::move(source)) {}
  std::uint32_t code() const { return kInvalidArgument; }
  // "BinaryShift.LShift" or "BinaryShift.RShift".
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

namespace BinaryShift {

// Moves the bits of `value` towards the most significant end, as an
// unsigned bit pattern of the value's width; the result has the value's
// type. A negative count shifts the other way; a count of 0 returns the
// value unchanged whatever its type; counts of the width or more give 0.
TypedValue LShift(const TypedValue& value, std::int32_t count);

// Moves the bits towards the least significant end; vacated high bits are 0,
// negative values included (no sign extension).
TypedValue RShift(const TypedValue& value, std::int32_t count);

}  // namespace BinaryShift

// True exactly when all 11 exponent bits of x are ones: NaN or an infinity.
bool IsNotFinite(double x);

}  // namespace qvr::support
