#include "simulator/wire.hpp"

#include <string>
#include <variant>

namespace qvr::simulator {

host::Value normalised(const WireType& type, const host::Value& value) {
  hart::Bytes bytes;
  encodeValue(bytes, type, value);
  host::Value held = decodeValue(type, bytes);
  // The wire carries any three date bytes; the device keeps only a day of
  // the calendar.
  if (type.isDate() && !hart::isCalendarDate(std::get<std::string>(held)))
    throw hart::EncodingError(hart::shownValue(held) + " is " + hart::kNotADate);
  return held;
}

}  // namespace qvr::simulator
