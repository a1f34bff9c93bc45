// Logical shifts over typed values, the type check and its error, and the
// finiteness test.
#include "support/bit_shift.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using qvr::support::BinaryShiftError;
using qvr::support::IsNotFinite;
using qvr::support::TypedValue;
using qvr::support::BinaryShift::LShift;
using qvr::support::BinaryShift::RShift;

using U8 = std::uint8_t;
using I16 = std::int16_t;
using I32 = std::int32_t;

constexpr I32 kMinCount = std::numeric_limits<I32>::min();

enum class Op { L, R };

struct ShiftCase {
  const char* what;
  Op op;
  TypedValue value;
  I32 count;
  TypedValue expected;  // type and value
};

std::string shown(const TypedValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "empty";
        else if constexpr (std::is_same_v<T, std::string>)
          return "text \"" + x + "\"";
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "bool true" : "bool false";
        else if constexpr (std::is_same_v<T, U8>)
          return "u8 " + std::to_string(x);
        else if constexpr (std::is_same_v<T, I16>)
          return "i16 " + std::to_string(x);
        else if constexpr (std::is_same_v<T, I32>)
          return "i32 " + std::to_string(x);
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return "i64 " + std::to_string(x);
        else
          return "real " + std::to_string(x);
      },
      v);
}

TypedValue apply(Op op, const TypedValue& v, I32 count) { return op == Op::L ? LShift(v, count) : RShift(v, count); }

TEST(BinaryShift, ShiftsBitPatternsAndKeepsTheType) {
  const ShiftCase cases[] = {
      // 16-bit: the sign bit is an ordinary bit
      {"16-bit -32768 >> 1", Op::R, I16{-32768}, 1, I16{16384}},
      {"16-bit -1 >> 15", Op::R, I16{-1}, 15, I16{1}},
      {"16-bit -1 >> 1", Op::R, I16{-1}, 1, I16{32767}},
      {"16-bit 16384 << 1", Op::L, I16{16384}, 1, I16{-32768}},
      {"16-bit 1 << 15", Op::L, I16{1}, 15, I16{-32768}},
      {"16-bit high bits are lost", Op::L, I16{0x7FFF}, 4, I16{-16}},
      {"16-bit 7 >> 1", Op::R, I16{7}, 1, I16{3}},
      {"16-bit by 16", Op::L, I16{-1}, 16, I16{0}},
      {"16-bit >> 16", Op::R, I16{-1}, 16, I16{0}},
      // 8-bit
      {"8-bit 255 >> 4", Op::R, U8{255}, 4, U8{15}},
      {"8-bit 255 << 4", Op::L, U8{255}, 4, U8{240}},
      {"8-bit 1 << 7", Op::L, U8{1}, 7, U8{128}},
      {"8-bit by 8", Op::L, U8{255}, 8, U8{0}},
      {"8-bit >> 8", Op::R, U8{255}, 8, U8{0}},
      // 32-bit
      {"32-bit min >> 1", Op::R, I32{kMinCount}, 1, I32{0x40000000}},
      {"32-bit -1 >> 31", Op::R, I32{-1}, 31, I32{1}},
      {"32-bit 1 << 31", Op::L, I32{1}, 31, I32{kMinCount}},
      {"32-bit 0x40000000 << 1", Op::L, I32{0x40000000}, 1, I32{kMinCount}},
      {"32-bit 7 >> 1", Op::R, I32{7}, 1, I32{3}},
      {"32-bit >> 32", Op::R, I32{-1}, 32, I32{0}},
      // The 32-bit left shift by the width or more stays a 32-bit value.
      {"32-bit << 32", Op::L, I32{-1}, 32, I32{0}},
      {"32-bit << 40", Op::L, I32{1}, 40, I32{0}},
      // A negative count shifts the other way.
      {"16-bit << -2", Op::L, I16{-32768}, -2, I16{8192}},
      {"16-bit >> -2", Op::R, I16{0x4001}, -2, I16{4}},
      {"8-bit << -4", Op::L, U8{255}, -4, U8{15}},
      // The most negative count hands over as a count of 2^31.
      {"32-bit << -2^31", Op::L, I32{-1}, kMinCount, I32{0}},
      {"32-bit >> -2^31", Op::R, I32{-1}, kMinCount, I32{0}},
      {"16-bit << -2^31", Op::L, I16{-1}, kMinCount, I16{0}},
      {"8-bit >> -2^31", Op::R, U8{255}, kMinCount, U8{0}},
      // A count of 0 returns the value as it is, whatever its type.
      {"16-bit by 0", Op::L, I16{-5}, 0, I16{-5}},
      {"text by 0", Op::L, std::string("abc"), 0, std::string("abc")},
      {"real by 0", Op::R, 2.5, 0, 2.5},
      {"empty by 0", Op::R, std::monostate{}, 0, std::monostate{}},
  };
  for (const auto& c : cases) {
    const TypedValue got = apply(c.op, c.value, c.count);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << shown(got) << ", expected " << shown(c.expected);
  }
}

TEST(BinaryShift, OtherTypesRaiseWrongDataTypeFromTheOperationThatShifts) {
  struct Case {
    const char* what;
    Op op;
    TypedValue value;
    I32 count;
    const char* source;
  };
  const Case cases[] = {
      {"text", Op::L, std::string("1"), 1, "BinaryShift.LShift"},
      {"real", Op::R, 8.0, 1, "BinaryShift.RShift"},
      {"single", Op::L, 8.0f, 1, "BinaryShift.LShift"},
      {"64-bit", Op::R, std::int64_t{8}, 1, "BinaryShift.RShift"},
      {"Boolean", Op::L, true, 1, "BinaryShift.LShift"},
      {"empty", Op::R, std::monostate{}, 3, "BinaryShift.RShift"},
      // a negative count hands over before the type is checked
      {"text, negative left", Op::L, std::string("1"), -1, "BinaryShift.RShift"},
      {"real, negative right", Op::R, 8.0, -3, "BinaryShift.LShift"},
      {"real, most negative left", Op::L, 8.0, kMinCount, "BinaryShift.RShift"},
  };
  for (const auto& c : cases) {
    try {
      apply(c.op, c.value, c.count);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const BinaryShiftError& e) {
      EXPECT_STREQ(e.what(), "wrong data type") << c.what;
      EXPECT_EQ(e.code(), 0x80070057u) << c.what;
      EXPECT_EQ(e.source(), c.source) << c.what;
    }
  }
}

TEST(IsNotFinite, TrueExactlyForAllOnesExponent) {
  using L = std::numeric_limits<double>;
  const struct {
    const char* what;
    double x;
    bool expected;
  } cases[] = {
      {"0", 0.0, false},
      {"-0", -0.0, false},
      {"largest finite", L::max(), false},
      {"lowest finite", L::lowest(), false},
      {"smallest subnormal", L::denorm_min(), false},
      {"largest subnormal", std::nextafter(L::min(), 0.0), false},
      {"negative subnormal", -L::denorm_min(), false},
      {"1", 1.0, false},
      {"quiet NaN", L::quiet_NaN(), true},
      {"signalling NaN", L::signaling_NaN(), true},
      {"negative NaN", -L::quiet_NaN(), true},
      {"+infinity", L::infinity(), true},
      {"-infinity", -L::infinity(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNotFinite(c.x), c.expected) << c.what;
}

}  // namespace
