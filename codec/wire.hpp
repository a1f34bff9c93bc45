// The wire layout of a command's request or reply: which bytes each data
// item occupies, taken from the data item (constant, mask) and from the
// referenced variable's computed type. Encoding and decoding work on a
// layout and plain current values, so the same code serves any value store.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hart/transport.hpp"
#include "hart/values.hpp"
#include "host/types.hpp"

namespace qvr::refhost {
class Host;
class RefDataItemList;
}  // namespace qvr::refhost

namespace qvr::codec {

// Anything that keeps a request from being built or a reply from being
// taken: the message says which item and why.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes one data item occupies: a constant byte or a variable's value.
struct Field {
  hart::ValueType type;         // the variable's type; unused for a constant
  std::string variable;         // empty for a constant
  std::uint8_t constant = 0;    // the byte of a constant
  std::size_t bytes = 0;        // bytes on the wire; for masked fields the shared bytes
  std::uint32_t mask = 0;       // 0: the field has its bytes to itself
  bool sharesPrevious = false;  // masked field that lives in the previous field's bytes
  bool info = false, index = false;
  bool isConstant() const { return variable.empty(); }
};

using Values = std::vector<std::pair<std::string, host::Value>>;
using ValueSource = std::function<host::Value(const std::string& variable)>;

// The field of a variable with the given computed type code and size.
Field variableField(const std::string& variable, std::int32_t typeCode, std::int32_t size);

// The layout of one data-item list, in wire order. Every reference item must
// name a variable whose type the host can compute. `what` names the list in
// messages ("request", "reply").
std::vector<Field> layoutOf(refhost::Host& host, const refhost::RefDataItemList& items, std::string_view what);

// Bytes the layout occupies.
std::size_t wireSize(std::span<const Field> fields);

// The data bytes for the fields, from the current values.
hart::Bytes encodeFields(std::span<const Field> fields, const ValueSource& valueOf);

// The values the bytes carry, one per variable field in wire order. Throws
// when the data is shorter than the layout or a constant differs; bytes
// after the layout are ignored (later revisions may extend a reply).
Values decodeFields(std::span<const Field> fields, std::span<const std::uint8_t> data);

// A value as messages show it.
using hart::shownValue;

}  // namespace qvr::codec
