// The device behind a HART-IP server, when it can tell which requests are
// meant for another device.
//
// On a loop a field device stays silent to a frame for another address, and
// the master waits out its time-out. A HART-IP device answers every
// token-passing request instead: one meant for another device gets the
// no-answer reply (hartip/no_answer.hpp) at once. A plain hart::Slave
// behind the server is taken as it is, its silence passed on as silence.
#pragma once

#include <cstdint>
#include <span>

#include "hart/transport.hpp"

namespace qvr::hartip {

class AddressedSlave : public hart::Slave {
 public:
  // True for a well-formed request the device does not take as its own:
  // another unique or polling address, or a broadcast that names another
  // device. False for its own requests (even when it stays silent to them)
  // and for bytes that are no request.
  virtual bool isForAnotherDevice(std::span<const std::uint8_t> request) const = 0;
};

}  // namespace qvr::hartip
