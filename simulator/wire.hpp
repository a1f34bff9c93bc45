// How one variable travels in a command's data, as the device sees it: the
// shared value codec (hart/values.hpp) under the names the simulator uses,
// and the value the device keeps of what it is given.
#pragma once

#include "hart/values.hpp"
#include "host/type_codes.hpp"

namespace qvr::simulator {

// The description's type codes, from their one home in host/type_codes.hpp.
namespace type_code {
inline constexpr int kFloat = host::code(host::TypeCode::Float);
inline constexpr int kInteger = host::code(host::TypeCode::Integer);
inline constexpr int kUnsigned = host::code(host::TypeCode::Unsigned);
inline constexpr int kEnumerated = host::code(host::TypeCode::Enumerated);
inline constexpr int kBitEnumerated = host::code(host::TypeCode::BitEnumerated);
inline constexpr int kIndex = host::code(host::TypeCode::Index);
inline constexpr int kPackedAscii = host::code(host::TypeCode::PackedAscii);
inline constexpr int kDate = host::code(host::TypeCode::Date);
}  // namespace type_code

using WireType = hart::ValueType;
using hart::decodeValue;
using hart::encodeValue;
using hart::numberOf;

// The value as the device keeps it: what encoding and decoding it again
// gives (a float rounded to single precision, a text in upper case without
// trailing blanks). Throws hart::EncodingError when the device cannot hold
// it, a date that is no day of the calendar among them.
host::Value normalised(const WireType& type, const host::Value& value);

}  // namespace qvr::simulator
