// The value codec the host and the device simulator share: every variable
// type to its bytes and back, what each type refuses, and HART's date with
// its edges (first and last day, leap days, bytes a device may hold that are
// no day of the calendar).
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hart/values.hpp"

namespace qvr::hart {
namespace {

using host::TypeCode;
using host::Value;

ValueType typeOf(TypeCode code, std::int32_t size = 0) { return ValueType{host::code(code), size}; }

const ValueType kDate = typeOf(TypeCode::Date);

TEST(ValueCodec, EveryTypeGoesToItsBytesAndBack) {
  struct Case {
    const char* what;
    ValueType type;
    Value value;
    Bytes wire;
    Value back;  // what decoding the bytes gives
  };
  const std::vector<Case> cases = {
      {"float", typeOf(TypeCode::Float), 1234.5, {0x44, 0x9A, 0x50, 0x00}, 1234.5},
      {"float from an integer", typeOf(TypeCode::Float), std::int64_t{-2}, {0xC0, 0x00, 0x00, 0x00}, -2.0},
      {"float rounded to single precision",
       typeOf(TypeCode::Float),
       0.1,
       {0x3D, 0xCC, 0xCC, 0xCD},
       static_cast<double>(0.1f)},
      {"float never set", typeOf(TypeCode::Float), Value{}, {0, 0, 0, 0}, 0.0},
      {"integer, 2 bytes", typeOf(TypeCode::Integer, 2), std::int64_t{-300}, {0xFE, 0xD4}, std::int64_t{-300}},
      {"integer from a whole real", typeOf(TypeCode::Integer, 1), -5.0, {0xFB}, std::int64_t{-5}},
      {"unsigned, 3 bytes",
       typeOf(TypeCode::Unsigned, 3),
       std::int64_t{0xABCDEF},
       {0xAB, 0xCD, 0xEF},
       std::int64_t{0xABCDEF}},
      {"unsigned, 4 bytes, largest",
       typeOf(TypeCode::Unsigned, 4),
       std::int64_t{0xFFFFFFFF},
       {0xFF, 0xFF, 0xFF, 0xFF},
       std::int64_t{0xFFFFFFFF}},
      {"enumerated", typeOf(TypeCode::Enumerated, 1), std::int64_t{3}, {0x03}, std::int64_t{3}},
      {"bit-enumerated", typeOf(TypeCode::BitEnumerated, 1), std::int64_t{0x41}, {0x41}, std::int64_t{0x41}},
      {"index", typeOf(TypeCode::Index, 2), std::int64_t{7}, {0x00, 0x07}, std::int64_t{7}},
      {"integer never set", typeOf(TypeCode::Unsigned, 1), Value{}, {0x00}, std::int64_t{0}},
      {"packed ASCII, padded",
       typeOf(TypeCode::PackedAscii, 8),
       std::string("TAG-01"),
       {0x50, 0x11, 0xED, 0xC3, 0x18, 0x20},
       std::string("TAG-01")},
      {"packed ASCII in upper case",
       typeOf(TypeCode::PackedAscii, 8),
       std::string("tag-01"),
       {0x50, 0x11, 0xED, 0xC3, 0x18, 0x20},
       std::string("TAG-01")},
      {"packed ASCII never set",
       typeOf(TypeCode::PackedAscii, 4),
       std::int64_t{0},
       {0x82, 0x08, 0x20},
       std::string("")},
      {"date", kDate, std::string("2023-12-24"), {24, 12, 123}, std::string("2023-12-24")},
  };
  for (const Case& c : cases) {
    Bytes wire;
    ASSERT_NO_THROW(encodeValue(wire, c.type, c.value)) << c.what;
    EXPECT_EQ(wire, c.wire) << c.what;
    EXPECT_EQ(wire.size(), c.type.bytes()) << c.what;
    EXPECT_EQ(decodeValue(c.type, wire), c.back) << c.what << ": " << shownValue(decodeValue(c.type, wire));
  }
}

TEST(ValueCodec, AValueTheTypeCannotCarryIsRefusedWithTheReason) {
  struct Case {
    ValueType type;
    Value value;
    const char* says;
  };
  const std::vector<Case> cases = {
      {typeOf(TypeCode::Float), std::string("1.5"), "the text \"1.5\" where a number is sent"},
      {typeOf(TypeCode::Float), 1e300, "1e+300 is beyond single precision"},
      {typeOf(TypeCode::Integer, 2), 1.5, "1.5 is not a whole number"},
      {typeOf(TypeCode::Integer, 2), std::numeric_limits<double>::quiet_NaN(), "is not a whole number"},
      {typeOf(TypeCode::Integer, 1), std::int64_t{128}, "128 does not fit in 1 signed bytes"},
      {typeOf(TypeCode::Unsigned, 1), std::int64_t{256}, "256 does not fit in 1 unsigned bytes"},
      {typeOf(TypeCode::Enumerated, 1), std::int64_t{-1}, "-1 is below 0 for an unsigned type"},
      {typeOf(TypeCode::Index, 1), std::string("x"), "the text \"x\" where a number is sent"},
      {typeOf(TypeCode::PackedAscii, 4), std::int64_t{5}, "the number 5 where text is sent"},
      {typeOf(TypeCode::PackedAscii, 4), std::string("A~"), "character 126 has no packed ASCII code"},
      {typeOf(TypeCode::PackedAscii, 4), std::string("FIVE!"), "longer than 4 packed ASCII characters"},
      {typeOf(TypeCode::Unsigned, 5), std::int64_t{1}, "an integer of 5 bytes (type unsigned) has no wire form"},
      {typeOf(TypeCode::Integer, 0), std::int64_t{1}, "an integer of 0 bytes (type integer) has no wire form"},
      {typeOf(TypeCode::PackedAscii, 6), std::string("A"), "packed ASCII of 6 characters (type text) has no wire form"},
      {ValueType{1, 8}, 1.0, "type code 1 has no wire form"},
  };
  for (const Case& c : cases) {
    Bytes wire;
    try {
      encodeValue(wire, c.type, c.value);
      ADD_FAILURE() << c.says << ": encoded as " << ::testing::PrintToString(wire);
    } catch (const EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(ValueCodec, DecodingTakesExactlyTheTypesBytes) {
  EXPECT_THROW(decodeValue(typeOf(TypeCode::Float), Bytes{0, 0, 0}), EncodingError);
  EXPECT_THROW(decodeValue(typeOf(TypeCode::Unsigned, 2), Bytes{0, 0, 0}), EncodingError);
  EXPECT_THROW(decodeValue(typeOf(TypeCode::PackedAscii, 8), Bytes(3, 0x20)), EncodingError);
  EXPECT_THROW(decodeValue(kDate, Bytes{1, 1}), EncodingError);
}

// A date is day, month and year - 1900 in one byte each: 1900-01-01 to
// 2155-12-31. Whatever three bytes a device sends are read as their digits
// and go back as they came; isCalendarDate tells the days of the calendar
// (what a person may give and a device keeps). Other texts are not sent.
TEST(ValueCodec, ADateGoesAsItsBytesAndTheCalendarRuleTellsTheDays) {
  struct Case {
    const char* what;
    Value value;                // as the host holds it
    std::optional<Bytes> wire;  // the bytes that read back as value; none: not sent
    bool day;                   // a day of the calendar
  };
  const std::vector<Case> cases = {
      {"first day", std::string("1900-01-01"), Bytes{1, 1, 0}, true},
      {"last day", std::string("2155-12-31"), Bytes{31, 12, 255}, true},
      {"leap day", std::string("2024-02-29"), Bytes{29, 2, 124}, true},
      {"leap day of a year divisible by 400", std::string("2000-02-29"), Bytes{29, 2, 100}, true},
      {"30 April", std::string("2023-04-30"), Bytes{30, 4, 123}, true},
      {"no leap day in 1900", std::string("1900-02-29"), Bytes{29, 2, 0}, false},
      {"no leap day in 2023", std::string("2023-02-29"), Bytes{29, 2, 123}, false},
      {"31 April", std::string("2023-04-31"), Bytes{31, 4, 123}, false},
      {"day 0", std::string("2023-05-00"), Bytes{0, 5, 123}, false},
      {"month 0", std::string("2023-00-10"), Bytes{10, 0, 123}, false},
      {"month 13", std::string("2023-13-01"), Bytes{1, 13, 123}, false},
      {"all bytes 0", std::string("1900-00-00"), Bytes{0, 0, 0}, false},
      {"all bytes 255", std::string("2155-255-255"), Bytes{255, 255, 255}, false},
      {"before 1900", std::string("1899-12-31"), std::nullopt, false},
      {"after 2155", std::string("2156-01-01"), std::nullopt, false},
      {"digits left out", std::string("2023-1-05"), std::nullopt, false},
      {"other separators", std::string("2023/01/05"), std::nullopt, false},
      {"a sign", std::string("2023-+1-05"), std::nullopt, false},
      {"more after the day", std::string("2023-01-05x"), std::nullopt, false},
      {"empty", std::string(""), std::nullopt, false},
      {"a number", std::int64_t{0x180C7B}, std::nullopt, false},
      {"never set", Value{}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto* text = std::get_if<std::string>(&c.value);
    EXPECT_EQ(text && isCalendarDate(*text), c.day) << c.what;
    if (c.wire) {
      EXPECT_EQ(decodeValue(kDate, *c.wire), c.value) << c.what;
    }
    Bytes sent;
    if (c.wire) {
      ASSERT_NO_THROW(encodeValue(sent, kDate, c.value)) << c.what;
      EXPECT_EQ(sent, *c.wire) << c.what;
      continue;
    }
    EXPECT_THROW(encodeValue(sent, kDate, c.value), EncodingError) << c.what;
  }
}

// Whatever day and month bytes a device sends, the host reads a text that
// goes back as the same bytes; the calendar rule picks out the days.
TEST(ValueCodec, EveryDateByteReadsAndGoesBackAsItCame) {
  int days = 0;
  for (const std::uint8_t year : {0, 100, 124, 255})
    for (int month = 0; month < 256; ++month)
      for (int day = 0; day < 256; ++day) {
        const Bytes wire = {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), year};
        const Value read = decodeValue(kDate, wire);
        Bytes sent;
        ASSERT_NO_THROW(encodeValue(sent, kDate, read)) << ::testing::PrintToString(wire);
        ASSERT_EQ(sent, wire);
        days += isCalendarDate(std::get<std::string>(read));
      }
  EXPECT_EQ(days, 365 + 366 + 366 + 365);  // 1900, 2000, 2024, 2155
}

}  // namespace
}  // namespace qvr::hart
