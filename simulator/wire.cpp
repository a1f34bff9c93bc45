#include "simulator/wire.hpp"

namespace qvr::simulator {

host::Value normalised(const WireType& type, const host::Value& value) {
  hart::Bytes bytes;
  encodeValue(bytes, type, value);
  return decodeValue(type, bytes);
}

}  // namespace qvr::simulator
