#include "codec/wire.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

#include "hart/encoding.hpp"
#include "refhost/host.hpp"

namespace qvr::codec {
namespace {

// Type codes of the host's variable type.
enum TypeCode : std::int32_t {
  kFloat = 0,
  kInteger = 2,
  kUnsigned = 3,
  kEnumerated = 4,
  kBitEnumerated = 5,
  kIndex = 6,
  kText = 8,
  kDate = 11,
};

std::size_t maskBytes(std::uint32_t mask) { return (static_cast<std::size_t>(std::bit_width(mask)) + 7) / 8; }

std::string fieldName(const Field& field) {
  return field.variable.empty() ? "constant " + std::to_string(field.constant) : field.variable;
}

// ---- current values as the wire types need them ----

std::int64_t integerValue(const Field& field, const host::Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18) return static_cast<std::int64_t>(*d);
    throw CodecError(field.variable + " holds " + shownValue(value) + ", which is not a whole number");
  }
  throw CodecError(field.variable + " holds the text " + shownValue(value) + " where a number is sent");
}

double realValue(const Field& field, const host::Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return 0;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  throw CodecError(field.variable + " holds the text " + shownValue(value) + " where a number is sent");
}

// A variable that was never set holds 0: that is sent as empty text.
std::string textValue(const Field& field, const host::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* i = std::get_if<std::int64_t>(&value); i && *i == 0) return {};
  throw CodecError(field.variable + " holds the number " + shownValue(value) + " where text is sent");
}

// Dates are held as "YYYY-MM-DD"; a number is taken as the three wire bytes
// (day, month, year - 1900) read as one big-endian integer, so the host's
// initial 0 goes out as the unset date 00 00 00.
hart::Date dateValue(const Field& field, const host::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    unsigned year = 0, month = 0, day = 0;
    char tail = 0;
    if (std::sscanf(text->c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3 || month > 255 || day > 255)
      throw CodecError(field.variable + " holds " + shownValue(value) + ", not a date of the form YYYY-MM-DD");
    return hart::Date{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                      static_cast<std::uint16_t>(year)};
  }
  const std::int64_t raw = integerValue(field, value);
  if (raw < 0 || raw > 0xFFFFFF) throw CodecError(field.variable + " holds " + shownValue(value) + ", not a date");
  return hart::Date{static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 8),
                    static_cast<std::uint16_t>(1900 + (raw & 0xFF))};
}

std::string dateText(const hart::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", static_cast<unsigned>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
  return text;
}

std::string withoutTrailing(std::string text, std::string_view padding) {
  text.erase(text.find_last_not_of(padding) + 1);
  return text;
}

// ---- one field ----

void encodeWhole(hart::Bytes& out, const Field& field, const host::Value& value) {
  switch (field.type) {
    case WireType::Constant:
      out.push_back(field.constant);
      return;
    case WireType::Float: {
      const double real = realValue(field, value);
      if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max())
        throw CodecError(field.variable + " holds " + shownValue(value) + ", beyond single precision");
      hart::appendFloat(out, static_cast<float>(real));
      return;
    }
    case WireType::Signed:
      hart::appendSigned(out, integerValue(field, value), field.bytes);
      return;
    case WireType::Unsigned: {
      const std::int64_t number = integerValue(field, value);
      if (number < 0)
        throw CodecError(field.variable + " holds " + shownValue(value) + ", below 0 for an unsigned type");
      hart::appendUnsigned(out, static_cast<std::uint64_t>(number), field.bytes);
      return;
    }
    case WireType::PackedAscii:
      hart::appendPackedAscii(out, textValue(field, value), field.bytes);
      return;
    case WireType::Date:
      hart::appendDate(out, dateValue(field, value));
      return;
  }
}

host::Value decodeWhole(const Field& field, std::span<const std::uint8_t> bytes) {
  switch (field.type) {
    case WireType::Constant:
      return {};
    case WireType::Float:
      return static_cast<double>(hart::decodeFloat(bytes));
    case WireType::Signed:
      return hart::decodeSigned(bytes);
    case WireType::Unsigned: {
      const std::uint64_t number = hart::decodeUnsigned(bytes);
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw CodecError(field.variable + " received " + std::to_string(number) +
                         ", too large for the host's integers");
      return static_cast<std::int64_t>(number);
    }
    case WireType::PackedAscii:
      return withoutTrailing(hart::decodePackedAscii(bytes), " ");
    case WireType::Date:
      return dateText(hart::decodeDate(bytes));
  }
  return {};
}

}  // namespace

Field variableField(const std::string& variable, std::int32_t typeCode, std::int32_t size) {
  Field field;
  field.variable = variable;
  auto requireSize = [&](std::int32_t low, std::int32_t high) {
    if (size < low || size > high)
      throw CodecError(variable + ": size " + std::to_string(size) + " is outside " + std::to_string(low) + " to " +
                       std::to_string(high) + " for type code " + std::to_string(typeCode));
    return static_cast<std::size_t>(size);
  };
  switch (typeCode) {
    case kFloat:
      field.type = WireType::Float;
      field.bytes = 4;
      break;
    case kInteger:
      field.type = WireType::Signed;
      field.bytes = requireSize(1, 8);
      break;
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated:
    case kIndex:
      field.type = WireType::Unsigned;
      field.bytes = requireSize(1, 8);
      break;
    case kText:
      // Text is packed ASCII and its size counts characters: four of them
      // in three bytes.
      if (requireSize(4, 340) % 4 != 0)
        throw CodecError(variable + ": packed ASCII of " + std::to_string(size) + " characters, not a multiple of 4");
      field.type = WireType::PackedAscii;
      field.bytes = static_cast<std::size_t>(size) / 4 * 3;
      break;
    case kDate:
      requireSize(3, 3);
      field.type = WireType::Date;
      field.bytes = 3;
      break;
    default:
      throw CodecError(variable + ": type code " + std::to_string(typeCode) + " has no wire form");
  }
  return field;
}

std::vector<Field> layoutOf(refhost::Host& host, const refhost::RefDataItemList& items, std::string_view what) {
  std::vector<Field> fields;
  std::uint32_t groupMask = 0;
  for (std::size_t position = 0; position < items.items.size(); ++position) {
    const refhost::RefDataItem& item = *items.items[position];
    const std::string where = std::string(what) + " item " + std::to_string(position + 1);
    if (!item.kind) throw CodecError(where + " has no kind");
    if (*item.kind == 0) {
      if (!item.constant) throw CodecError(where + " is a constant without a value");
      if (*item.constant < 0 || *item.constant > 255)
        throw CodecError(where + ": constant " + std::to_string(*item.constant) + " does not fit one byte");
      Field field;
      field.constant = static_cast<std::uint8_t>(*item.constant);
      field.bytes = 1;
      fields.push_back(field);
      groupMask = 0;
      continue;
    }
    if (*item.kind != 1) throw CodecError(where + " has the unknown kind " + std::to_string(*item.kind));
    if (!item.itemRef) throw CodecError(where + " has no reference (it did not resolve to a variable)");
    if (item.itemRef->kind != host::ItemKind::Variable)
      throw CodecError(where + " refers to " + item.itemRef->name + ", which is not a variable");
    const std::string& name = item.itemRef->name;
    auto variable = host.variable(name);
    if (!variable) throw CodecError(where + " refers to " + name + ", which is not a declared variable");
    host.ensureComputed(variable);
    if (!variable->type || !variable->type->typeCode) throw CodecError(where + ": " + name + " has no computed type");
    Field field = variableField(name, *variable->type->typeCode, variable->type->size.value_or(0));
    field.info = item.isInfo.value_or(false);
    field.index = item.isIndex.value_or(false);

    const auto mask = static_cast<std::uint32_t>(item.mask.value_or(0));
    if (mask != 0) {
      if (field.type != WireType::Signed && field.type != WireType::Unsigned)
        throw CodecError(where + ": " + name + " is masked but is not an integer type");
      field.mask = mask;
      field.bytes = maskBytes(mask);
      const Field* previous = fields.empty() ? nullptr : &fields.back();
      field.sharesPrevious =
          previous && previous->mask != 0 && previous->bytes == field.bytes && (groupMask & mask) == 0;
      groupMask = field.sharesPrevious ? groupMask | mask : mask;
    } else {
      groupMask = 0;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

std::size_t wireSize(std::span<const Field> fields) {
  std::size_t size = 0;
  for (const Field& field : fields)
    if (!field.sharesPrevious) size += field.bytes;
  return size;
}

hart::Bytes encodeFields(std::span<const Field> fields, const ValueSource& valueOf) {
  hart::Bytes out;
  for (const Field& field : fields) {
    const host::Value value = field.variable.empty() ? host::Value{} : valueOf(field.variable);
    if (field.mask == 0) {
      try {
        encodeWhole(out, field, value);
      } catch (const hart::EncodingError& e) {
        throw CodecError(fieldName(field) + ": " + e.what());
      }
      continue;
    }
    const int shift = std::countr_zero(field.mask);
    const std::int64_t number = integerValue(field, value);
    if (number < 0 || ((static_cast<std::uint64_t>(number) << shift) & ~std::uint64_t{field.mask}) != 0)
      throw CodecError(field.variable + " holds " + shownValue(value) + ", which does not fit its bits (mask " +
                       std::to_string(field.mask) + ")");
    if (!field.sharesPrevious) out.insert(out.end(), field.bytes, 0);
    const std::uint64_t bits = static_cast<std::uint64_t>(number) << shift;
    for (std::size_t i = 0; i < field.bytes; ++i) out[out.size() - 1 - i] |= static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return out;
}

Values decodeFields(std::span<const Field> fields, std::span<const std::uint8_t> data) {
  const std::size_t needed = wireSize(fields);
  if (data.size() < needed)
    throw CodecError(std::to_string(data.size()) + " data bytes, fewer than the " + std::to_string(needed) +
                     " bytes the description needs");
  Values values;
  std::size_t offset = 0, groupStart = 0;
  for (const Field& field : fields) {
    if (!field.sharesPrevious) {
      groupStart = offset;
      offset += field.bytes;
    }
    const std::span<const std::uint8_t> bytes = data.subspan(groupStart, field.bytes);
    if (field.type == WireType::Constant) {
      if (bytes[0] != field.constant)
        throw CodecError("byte " + std::to_string(groupStart) + " is " + std::to_string(bytes[0]) +
                         " where the description has the constant " + std::to_string(field.constant));
      continue;
    }
    if (field.mask != 0) {
      const std::uint64_t raw = hart::decodeUnsigned(bytes);
      values.emplace_back(field.variable,
                          static_cast<std::int64_t>((raw & field.mask) >> std::countr_zero(field.mask)));
      continue;
    }
    try {
      values.emplace_back(field.variable, decodeWhole(field, bytes));
    } catch (const hart::EncodingError& e) {
      throw CodecError(field.variable + ": " + e.what());
    }
  }
  return values;
}

std::string shownValue(const host::Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return "(unset)";
  if (const auto* text = std::get_if<std::string>(&value)) return '"' + *text + '"';
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", std::get<double>(value));
  return text;
}

}  // namespace qvr::codec
