#include "codec/wire.hpp"

#include <bit>

#include "refhost/host.hpp"

namespace qvr::codec {
namespace {

std::size_t maskBytes(std::uint32_t mask) { return (static_cast<std::size_t>(std::bit_width(mask)) + 7) / 8; }

// A masked field's bits, ORed into the last field.bytes bytes of out.
void appendMasked(hart::Bytes& out, const Field& field, const host::Value& value) {
  const int shift = std::countr_zero(field.mask);
  const std::int64_t number = hart::integerOf(value);
  if (number < 0 || ((static_cast<std::uint64_t>(number) << shift) & ~std::uint64_t{field.mask}) != 0)
    throw hart::EncodingError(shownValue(value) + " does not fit its bits (mask " + std::to_string(field.mask) + ")");
  if (!field.sharesPrevious) out.insert(out.end(), field.bytes, 0);
  const std::uint64_t bits = static_cast<std::uint64_t>(number) << shift;
  for (std::size_t i = 0; i < field.bytes; ++i) out[out.size() - 1 - i] |= static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

Field variableField(const std::string& variable, std::int32_t typeCode, std::int32_t size) {
  Field field;
  field.variable = variable;
  field.type = hart::ValueType{typeCode, size};
  try {
    hart::requireWireForm(field.type);
  } catch (const hart::EncodingError& e) {
    throw CodecError(variable + ": " + e.what());
  }
  field.bytes = field.type.bytes();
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
      if (!field.type.isInteger()) throw CodecError(where + ": " + name + " is masked but is not an integer type");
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
    if (field.isConstant()) {
      out.push_back(field.constant);
      continue;
    }
    const host::Value value = valueOf(field.variable);
    try {
      if (field.mask == 0)
        hart::encodeValue(out, field.type, value);
      else
        appendMasked(out, field, value);
    } catch (const hart::EncodingError& e) {
      throw CodecError(field.variable + ": " + e.what());
    }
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
    if (field.isConstant()) {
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
      values.emplace_back(field.variable, hart::decodeValue(field.type, bytes));
    } catch (const hart::EncodingError& e) {
      throw CodecError(field.variable + ": " + e.what());
    }
  }
  return values;
}

}  // namespace qvr::codec
