#include "simulator/wire.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "hart/encoding.hpp"

namespace qvr::simulator {
namespace {

std::string trimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

hart::Date parseDate(const std::string& text) {
  unsigned year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3 || month < 1 || month > 12 ||
      day < 1 || day > 31 || year < 1900 || year > 2155)
    throw hart::EncodingError("date '" + text + "': expected YYYY-MM-DD between 1900 and 2155");
  return {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), static_cast<std::uint16_t>(year)};
}

std::string dateText(const hart::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
  return text;
}

const std::string& textOf(const host::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  throw hart::EncodingError("a text was expected");
}

std::int64_t integerOf(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
    throw hart::EncodingError("an integer was expected, not " + std::to_string(*d));
  }
  if (std::holds_alternative<std::monostate>(value)) return 0;
  throw hart::EncodingError("a number was expected");
}

}  // namespace

std::size_t WireType::bytes() const {
  if (isFloat()) return 4;
  if (isText()) return static_cast<std::size_t>(size) / 4 * 3;
  if (isDate()) return 3;
  return static_cast<std::size_t>(size);
}

std::optional<double> numberOf(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  return std::nullopt;
}

void encodeValue(hart::Bytes& out, const WireType& type, const host::Value& value) {
  if (type.isFloat()) {
    const auto number = numberOf(value);
    if (!number) throw hart::EncodingError("a number was expected");
    hart::appendFloat(out, static_cast<float>(*number));
  } else if (type.isText()) {
    hart::appendPackedAscii(out, textOf(value), type.bytes());
  } else if (type.isDate()) {
    hart::appendDate(out, parseDate(textOf(value)));
  } else if (type.isSigned()) {
    hart::appendSigned(out, integerOf(value), type.bytes());
  } else {
    const std::int64_t number = integerOf(value);
    if (number < 0) throw hart::EncodingError("a value of an unsigned type cannot be negative");
    hart::appendUnsigned(out, static_cast<std::uint64_t>(number), type.bytes());
  }
}

host::Value decodeValue(const WireType& type, std::span<const std::uint8_t> bytes) {
  if (bytes.size() != type.bytes()) throw hart::EncodingError("wrong number of bytes for the type");
  if (type.isFloat()) return static_cast<double>(hart::decodeFloat(bytes));
  if (type.isText()) return trimmedRight(hart::decodePackedAscii(bytes));
  if (type.isDate()) return dateText(hart::decodeDate(bytes));
  if (type.isSigned()) return hart::decodeSigned(bytes);
  return static_cast<std::int64_t>(hart::decodeUnsigned(bytes));
}

host::Value normalised(const WireType& type, const host::Value& value) {
  hart::Bytes bytes;
  encodeValue(bytes, type, value);
  return decodeValue(type, bytes);
}

}  // namespace qvr::simulator
