// A variable's current value in a command's data: the one conversion
// between the host's value (host::Value) and its bytes for every variable
// type the device uses. The host's codec and the device simulator both use
// it, so what one side sends the other reads by the same rules.
//
// The host holds floats as reals, integers of every kind as integers, texts
// as texts and dates as "YYYY-MM-DD". A value never set (nothing, or the
// integer 0 the host starts with) goes out as 0 or as an empty text; a date
// has no such value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hart/encoding.hpp"
#include "host/type_codes.hpp"
#include "host/types.hpp"

namespace qvr::hart {

// A variable's type as it travels: the type code and the size the
// description gives (bytes of an integer, characters of a packed ASCII
// text; a float and a date have sizes of their own).
struct ValueType {
  std::int32_t code = host::code(host::TypeCode::Float);
  std::int32_t size = 0;

  bool isFloat() const { return host::is(code, host::TypeCode::Float); }
  bool isText() const { return host::is(code, host::TypeCode::PackedAscii); }
  bool isDate() const { return host::is(code, host::TypeCode::Date); }
  bool isSigned() const { return host::is(code, host::TypeCode::Integer); }
  // Signed, unsigned, enumerated, bit-enumerated and index types.
  bool isInteger() const;
  // Bytes a value of the type takes in a command's data.
  std::size_t bytes() const;
};

// Throws EncodingError when the type has no wire form: a type code the
// device does not use, an integer of other than 1 to 4 bytes, a packed
// ASCII text of other than 4 to 340 characters in steps of 4.
void requireWireForm(const ValueType& type);

// Appends the value's bytes. Throws EncodingError when the type has no wire
// form or the value does not fit it: a text for a number or a number for a
// text, a fraction for an integer, a number too wide for its bytes or beyond
// single precision, a character packed ASCII cannot carry, a text that is
// no date of the form YYYY-MM-DD from 1900 to 2155. A date that is no day of
// the calendar goes as its bytes: isCalendarDate is the rule for dates a
// person gives and for what a device accepts.
void encodeValue(Bytes& out, const ValueType& type, const host::Value& value);

// The value exactly type.bytes() bytes carry: texts without their padding
// blanks, dates as "YYYY-MM-DD" with the digits as sent, also when they are
// no day of the calendar (the host shows what the device holds, and sends
// it back as it came when it is not asked to change). Throws EncodingError only for a type
// without wire form or a byte count that does not fit it.
host::Value decodeValue(const ValueType& type, std::span<const std::uint8_t> bytes);

// A value as a number, for comparisons and arithmetic; a value never set is
// 0, a text is none.
std::optional<double> numberOf(const host::Value& value);

// A value as a whole number (a value never set is 0). Throws EncodingError
// for a text or a real that is no whole number.
std::int64_t integerOf(const host::Value& value);

// A value as messages show it: texts in double quotes, reals to nine
// significant digits, "(unset)" for nothing.
std::string shownValue(const host::Value& value);

// ---- dates as the host holds them ----
inline constexpr const char* kNotADate = "not a day of the calendar from 1900-01-01 to 2155-12-31 (YYYY-MM-DD)";

// "YYYY-MM-DD" of the date's fields as they are.
std::string dateText(const Date& date);
// The fields of a text of the form YYYY-MM-DD (a month or day above 99 with
// three digits, as dateText writes them), whether or not they make a day of
// the calendar; nothing for any other text or a year outside 1900 to 2155.
std::optional<Date> parseDate(std::string_view text);
// A text of the form YYYY-MM-DD that is a day of the calendar HART can send.
bool isCalendarDate(std::string_view text);

}  // namespace qvr::hart
