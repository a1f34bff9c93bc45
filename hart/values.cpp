#include "hart/values.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qvr::hart {
namespace {

using host::TypeCode;

// Integers of the device's types take 1 to 4 bytes; a text at most the
// characters 255 data bytes can carry.
constexpr std::int32_t kMostIntegerBytes = 4, kMostTextCharacters = 340;
// Reals beyond this are no whole numbers an int64 can hold.
constexpr double kLargestWhole = 9.2e18;

std::string outside(const ValueType& type, const std::string& what) {
  return what + " of " + std::to_string(type.size) + (type.isText() ? " characters" : " bytes") + " (type " +
         std::string(host::typeName(type.code)) + ") has no wire form";
}

// A value never set goes out as empty text.
std::string textOf(const host::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* i = std::get_if<std::int64_t>(&value); i && *i == 0) return {};
  throw EncodingError("the number " + shownValue(value) + " where text is sent");
}

Date dateOf(const host::Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  const auto date = text ? parseDate(*text) : std::nullopt;
  if (!date) throw EncodingError(shownValue(value) + " is no date of the form YYYY-MM-DD");
  return *date;
}

float floatOf(const host::Value& value) {
  const auto number = numberOf(value);
  if (!number) throw EncodingError("the text " + shownValue(value) + " where a number is sent");
  if (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<float>::max())
    throw EncodingError(shownValue(value) + " is beyond single precision");
  return static_cast<float>(*number);
}

std::string withoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

bool ValueType::isInteger() const {
  switch (static_cast<TypeCode>(code)) {
    case TypeCode::Integer:
    case TypeCode::Unsigned:
    case TypeCode::Enumerated:
    case TypeCode::BitEnumerated:
    case TypeCode::Index:
      return true;
    default:
      return false;
  }
}

std::size_t ValueType::bytes() const {
  if (isFloat()) return 4;
  if (isText()) return packedAsciiBytes(static_cast<std::size_t>(size));
  if (isDate()) return 3;
  return static_cast<std::size_t>(size);
}

void requireWireForm(const ValueType& type) {
  if (type.isFloat() || type.isDate()) return;
  if (type.isInteger()) {
    if (type.size < 1 || type.size > kMostIntegerBytes) throw EncodingError(outside(type, "an integer"));
    return;
  }
  if (type.isText()) {
    if (type.size < 4 || type.size > kMostTextCharacters || type.size % 4 != 0)
      throw EncodingError(outside(type, "packed ASCII"));
    return;
  }
  throw EncodingError("type code " + std::to_string(type.code) + " has no wire form");
}

void encodeValue(Bytes& out, const ValueType& type, const host::Value& value) {
  requireWireForm(type);
  if (type.isFloat()) {
    appendFloat(out, floatOf(value));
  } else if (type.isText()) {
    appendPackedAscii(out, textOf(value), type.bytes());
  } else if (type.isDate()) {
    appendDate(out, dateOf(value));
  } else if (type.isSigned()) {
    appendSigned(out, integerOf(value), type.bytes());
  } else {
    const std::int64_t number = integerOf(value);
    if (number < 0) throw EncodingError(shownValue(value) + " is below 0 for an unsigned type");
    appendUnsigned(out, static_cast<std::uint64_t>(number), type.bytes());
  }
}

host::Value decodeValue(const ValueType& type, std::span<const std::uint8_t> bytes) {
  requireWireForm(type);
  if (bytes.size() != type.bytes())
    throw EncodingError(std::string(host::typeName(type.code)) + " needs " + std::to_string(type.bytes()) +
                        " bytes, got " + std::to_string(bytes.size()));
  if (type.isFloat()) return static_cast<double>(decodeFloat(bytes));
  if (type.isText()) return withoutTrailingBlanks(decodePackedAscii(bytes));
  if (type.isDate()) return dateText(decodeDate(bytes));
  if (type.isSigned()) return decodeSigned(bytes);
  return static_cast<std::int64_t>(decodeUnsigned(bytes));  // at most 4 bytes
}

std::optional<double> numberOf(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  return std::nullopt;
}

std::int64_t integerOf(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) <= kLargestWhole)
      return static_cast<std::int64_t>(*d);
    throw EncodingError(shownValue(value) + " is not a whole number");
  }
  if (std::holds_alternative<std::monostate>(value)) return 0;
  throw EncodingError("the text " + shownValue(value) + " where a number is sent");
}

std::string shownValue(const host::Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return "(unset)";
  if (const auto* text = std::get_if<std::string>(&value)) return '"' + *text + '"';
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", std::get<double>(value));
  return text;
}

std::string dateText(const Date& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
  return text;
}

std::optional<Date> parseDate(std::string_view text) {
  // YYYY-MM-DD as a person writes it, and what dateText gives for any three
  // bytes: a month or day byte above 99 has three digits.
  auto number = [&](std::size_t from, std::size_t digits) -> std::optional<unsigned> {
    unsigned n = 0;
    for (std::size_t i = from; i < from + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return n;
  };
  if (text.size() < 10 || text[4] != '-') return std::nullopt;
  const std::size_t dash = text.find('-', 5);
  if (dash == std::string_view::npos) return std::nullopt;
  const std::size_t monthDigits = dash - 5, dayDigits = text.size() - dash - 1;
  if (monthDigits < 2 || monthDigits > 3 || dayDigits < 2 || dayDigits > 3) return std::nullopt;
  const auto year = number(0, 4), month = number(5, monthDigits), day = number(dash + 1, dayDigits);
  if (!year || !month || !day || *year < kFirstYear || *year > kLastYear || *month > 255 || *day > 255)
    return std::nullopt;
  const Date date{static_cast<std::uint8_t>(*day), static_cast<std::uint8_t>(*month),
                  static_cast<std::uint16_t>(*year)};
  if (dateText(date) != text) return std::nullopt;  // one spelling per date: no "2023-001-05"
  return date;
}

bool isCalendarDate(std::string_view text) {
  const auto date = parseDate(text);
  return date && isCalendarDay(*date);
}

}  // namespace qvr::hart
