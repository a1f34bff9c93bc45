// How HART puts values into a PDU's data bytes: everything big-endian,
// floats as IEEE 754 single precision, text as packed ASCII (six bits per
// character, four characters in three bytes) or plain ASCII, dates as day,
// month and year - 1900.
//
// Encoders append to a byte vector; decoders read exactly the span given and
// throw EncodingError when its length does not fit the type, so a caller that
// slices a reply never reads beyond it.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hart/transport.hpp"

namespace qvr::hart {

class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- numbers ----
void appendFloat(Bytes& out, float value);
float decodeFloat(std::span<const std::uint8_t> in);  // exactly 4 bytes

// size: 1..8 bytes. Throws when the value does not fit in size bytes.
void appendUnsigned(Bytes& out, std::uint64_t value, std::size_t size);
void appendSigned(Bytes& out, std::int64_t value, std::size_t size);  // two's complement
std::uint64_t decodeUnsigned(std::span<const std::uint8_t> in);       // 1..8 bytes
std::int64_t decodeSigned(std::span<const std::uint8_t> in);          // 1..8 bytes, sign-extended

// ---- text ----
// Packed ASCII covers the characters 0x20..0x5F; lower-case letters are sent
// as upper case. size: a multiple of 3; the text is padded with spaces to
// size * 4 / 3 characters. Throws for a longer text or a character outside
// the set.
void appendPackedAscii(Bytes& out, std::string_view text, std::size_t size);
// Every character, trailing spaces included.
std::string decodePackedAscii(std::span<const std::uint8_t> in);  // a multiple of 3 bytes
inline constexpr std::size_t packedAsciiCharacters(std::size_t bytes) { return bytes / 3 * 4; }
inline constexpr std::size_t packedAsciiBytes(std::size_t characters) { return characters / 4 * 3; }

// One byte per character, padded with spaces to size. Throws for a longer
// text.
void appendAscii(Bytes& out, std::string_view text, std::size_t size);
// Every byte as a character, up to the first NUL.
std::string decodeAscii(std::span<const std::uint8_t> in);

// ---- dates ----
// A date travels as three bytes: day (1..31), month (1..12) and year - 1900.
// No byte pattern stands for "not set": bytes that are no day of the
// calendar are just that, and a device refuses such a date when written.
inline constexpr std::uint16_t kFirstYear = 1900, kLastYear = kFirstYear + 255;
struct Date {
  std::uint8_t day = 1;
  std::uint8_t month = 1;
  std::uint16_t year = 1900;
  bool operator==(const Date&) const = default;
};
// Whether the date is a day of the calendar three bytes can carry:
// 1900-01-01 to 2155-12-31, leap days included.
bool isCalendarDay(const Date& date);
// The date's three bytes as they are, also when they are no day of the
// calendar: a device's own date goes back to it as it came, and whether a
// date is a day is for whoever accepts it (a person's entry, the device).
// Throws only for a year the byte cannot carry.
void appendDate(Bytes& out, const Date& date);
// Any three bytes, also those that are no day of the calendar.
Date decodeDate(std::span<const std::uint8_t> in);

}  // namespace qvr::hart
