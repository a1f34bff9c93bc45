#include "support/bit_shift.hpp"

#include <bit>
#include <type_traits>

namespace qvr::support {

namespace {

enum class Direction { Left, Right };

const char* sourceOf(Direction d) { return d == Direction::Left ? "BinaryShift.LShift" : "BinaryShift.RShift"; }

// Shifts the bit pattern of one integer type by a positive count. The
// pattern is shifted as its unsigned counterpart, so that nothing overflows
// and no sign is extended; counts of the width or more leave no bit.
template <class Int>
Int shiftPattern(Int value, std::int64_t count, Direction d) {
  using Bits = std::make_unsigned_t<Int>;
  constexpr std::int64_t width = sizeof(Int) * 8;
  if (count >= width) return Int{0};
  // Promotion to unsigned int keeps the narrow types' shifts defined; the
  // cast back masks the result to the type's width.
  const auto bits = static_cast<std::uint32_t>(static_cast<Bits>(value));
  const auto n = static_cast<unsigned>(count);
  return static_cast<Int>(static_cast<Bits>(d == Direction::Left ? bits << n : bits >> n));
}

// count is a magnitude of up to 2^31, so that the most negative 32-bit count
// can be handed over without negating it in 32 bits.
TypedValue shift(const TypedValue& value, std::int64_t count, Direction d) {
  if (count < 0) return shift(value, -count, d == Direction::Left ? Direction::Right : Direction::Left);
  if (count == 0) return value;
  if (const auto* v = std::get_if<std::uint8_t>(&value)) return shiftPattern(*v, count, d);
  if (const auto* v = std::get_if<std::int16_t>(&value)) return shiftPattern(*v, count, d);
  if (const auto* v = std::get_if<std::int32_t>(&value)) return shiftPattern(*v, count, d);
  throw BinaryShiftError(sourceOf(d));
}

}  // namespace

namespace BinaryShift {

TypedValue LShift(const TypedValue& value, std::int32_t count) { return shift(value, count, Direction::Left); }
TypedValue RShift(const TypedValue& value, std::int32_t count) { return shift(value, count, Direction::Right); }

}  // namespace BinaryShift

bool IsNotFinite(double x) {
  constexpr std::uint64_t kExponent = 0x7FF;
  return ((std::bit_cast<std::uint64_t>(x) >> 52) & kExponent) == kExponent;
}

}  // namespace qvr::support
