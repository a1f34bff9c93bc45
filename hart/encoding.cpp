#include "hart/encoding.hpp"

#include <bit>
#include <limits>

namespace qvr::hart {
namespace {

static_assert(std::numeric_limits<float>::is_iec559, "HART floats are IEEE 754 single precision");

void requireSize(std::span<const std::uint8_t> in, std::size_t size, const char* what) {
  if (in.size() != size)
    throw EncodingError(std::string(what) + " needs " + std::to_string(size) + " bytes, got " +
                        std::to_string(in.size()));
}

void requireIntegerSize(std::size_t size) {
  if (size < 1 || size > 8) throw EncodingError("integer of " + std::to_string(size) + " bytes: 1 to 8 are possible");
}

void appendBigEndian(Bytes& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr char kPackedFirst = 0x20, kPackedLast = 0x5F;

std::uint8_t packedCode(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < kPackedFirst || c > kPackedLast)
    throw EncodingError("character " + std::to_string(static_cast<unsigned char>(c)) +
                        " has no packed ASCII code (0x20 to 0x5F)");
  return static_cast<std::uint8_t>(c & 0x3F);
}

char packedCharacter(std::uint8_t code) {
  // Codes 0x00..0x1F stand for '@'..'_', 0x20..0x3F for ' '..'?'.
  return static_cast<char>(code < 0x20 ? code | 0x40 : code);
}

}  // namespace

void appendFloat(Bytes& out, float value) { appendBigEndian(out, std::bit_cast<std::uint32_t>(value), 4); }

float decodeFloat(std::span<const std::uint8_t> in) {
  requireSize(in, 4, "float");
  return std::bit_cast<float>(static_cast<std::uint32_t>(decodeUnsigned(in)));
}

void appendUnsigned(Bytes& out, std::uint64_t value, std::size_t size) {
  requireIntegerSize(size);
  if (size < 8 && value >> (8 * size) != 0)
    throw EncodingError(std::to_string(value) + " does not fit in " + std::to_string(size) + " unsigned bytes");
  appendBigEndian(out, value, size);
}

void appendSigned(Bytes& out, std::int64_t value, std::size_t size) {
  requireIntegerSize(size);
  if (size < 8) {
    const std::int64_t limit = std::int64_t{1} << (8 * size - 1);
    if (value < -limit || value >= limit)
      throw EncodingError(std::to_string(value) + " does not fit in " + std::to_string(size) + " signed bytes");
  }
  appendBigEndian(out, static_cast<std::uint64_t>(value), size);
}

std::uint64_t decodeUnsigned(std::span<const std::uint8_t> in) {
  requireIntegerSize(in.size());
  std::uint64_t value = 0;
  for (std::uint8_t byte : in) value = value << 8 | byte;
  return value;
}

std::int64_t decodeSigned(std::span<const std::uint8_t> in) {
  std::uint64_t value = decodeUnsigned(in);
  const std::size_t bits = 8 * in.size();
  if (bits < 64 && (value >> (bits - 1)) != 0) value |= ~std::uint64_t{0} << bits;  // sign extension
  return static_cast<std::int64_t>(value);
}

void appendPackedAscii(Bytes& out, std::string_view text, std::size_t size) {
  if (size % 3 != 0) throw EncodingError("packed ASCII of " + std::to_string(size) + " bytes: not a multiple of 3");
  const std::size_t characters = packedAsciiCharacters(size);
  if (text.size() > characters)
    throw EncodingError("text of " + std::to_string(text.size()) + " characters is longer than " +
                        std::to_string(characters) + " packed ASCII characters");
  for (std::size_t group = 0; group < characters; group += 4) {
    std::uint32_t bits = 0;
    for (std::size_t i = group; i < group + 4; ++i) bits = bits << 6 | packedCode(i < text.size() ? text[i] : ' ');
    appendBigEndian(out, bits, 3);
  }
}

std::string decodePackedAscii(std::span<const std::uint8_t> in) {
  if (in.size() % 3 != 0)
    throw EncodingError("packed ASCII of " + std::to_string(in.size()) + " bytes: not a multiple of 3");
  std::string text;
  text.reserve(packedAsciiCharacters(in.size()));
  for (std::size_t group = 0; group < in.size(); group += 3) {
    const auto bits = static_cast<std::uint32_t>(decodeUnsigned(in.subspan(group, 3)));
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(packedCharacter((bits >> shift) & 0x3F));
  }
  return text;
}

void appendAscii(Bytes& out, std::string_view text, std::size_t size) {
  if (text.size() > size)
    throw EncodingError("text of " + std::to_string(text.size()) + " characters is longer than " +
                        std::to_string(size) + " bytes");
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), size - text.size(), static_cast<std::uint8_t>(' '));
}

std::string decodeAscii(std::span<const std::uint8_t> in) {
  std::string text;
  for (std::uint8_t byte : in) {
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

bool isCalendarDay(const Date& date) {
  static constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.year < kFirstYear || date.year > kLastYear || date.month < 1 || date.month > 12 || date.day < 1)
    return false;
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  return date.day <= (date.month == 2 && leap ? 29 : kDays[date.month - 1]);
}

void appendDate(Bytes& out, const Date& date) {
  if (date.year < kFirstYear || date.year > kLastYear)
    throw EncodingError("year " + std::to_string(date.year) + " is outside 1900 to 2155");
  out.push_back(date.day);
  out.push_back(date.month);
  out.push_back(static_cast<std::uint8_t>(date.year - kFirstYear));
}

Date decodeDate(std::span<const std::uint8_t> in) {
  requireSize(in, 3, "date");
  return Date{in[0], in[1], static_cast<std::uint16_t>(kFirstYear + in[2])};
}

}  // namespace qvr::hart
