// The two ends of a HART exchange at the byte level. A frame here is the
// token-passing PDU as it travels inside HART-IP and over the wire after the
// preambles: delimiter, address, (expansion bytes,) command, byte count,
// data, checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace qvr::hart {

using Bytes = std::vector<std::uint8_t>;

// A transport that refuses to send a request (the message says why):
// nothing went to the device.
class NotSent : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The host's side: sends one request frame and returns the reply frame, or
// nothing when the device did not answer.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual std::optional<Bytes> exchange(std::span<const std::uint8_t> request) = 0;
  // Where the host's requests are addressed on this line: the polling
  // address command 0 goes to, and which master the host is.
  virtual std::uint8_t pollingAddress() const { return 0; }
  virtual bool primaryMaster() const { return true; }
};

// The device's side: answers one request frame with a reply frame, or with
// nothing (a frame not addressed to it, a garbled frame, an injected
// silence).
class Slave {
 public:
  virtual ~Slave() = default;
  virtual std::optional<Bytes> answer(std::span<const std::uint8_t> request) = 0;
};

// A slave that can tell which requests are meant for another device. On a
// loop a field device stays silent to a frame for another address, and the
// master waits out its time-out; a device behind a HART-IP server answers
// such a request at once with the no-answer reply instead
// (hartip/no_answer.hpp). A plain Slave is taken as it is, its silence
// passed on as silence.
class AddressedSlave : public Slave {
 public:
  // True for a well-formed request the device does not take as its own:
  // another unique or polling address, or a broadcast that names another
  // device. False for its own requests (even when it stays silent to them)
  // and for bytes that are no request.
  virtual bool isForAnotherDevice(std::span<const std::uint8_t> request) const = 0;
};

// A transport that hands the bytes straight to a slave in the same process.
class InProcessTransport final : public Transport {
 public:
  explicit InProcessTransport(Slave& slave) : slave_(slave) {}
  std::optional<Bytes> exchange(std::span<const std::uint8_t> request) override { return slave_.answer(request); }

 private:
  Slave& slave_;
};

}  // namespace qvr::hart
