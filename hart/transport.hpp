// The two ends of a HART exchange at the byte level. A frame here is the
// token-passing PDU as it travels inside HART-IP and over the wire after the
// preambles: delimiter, address, (expansion bytes,) command, byte count,
// data, checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qvr::hart {

using Bytes = std::vector<std::uint8_t>;

// The host's side: sends one request frame and returns the reply frame, or
// nothing when the device did not answer.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual std::optional<Bytes> exchange(std::span<const std::uint8_t> request) = 0;
};

// The device's side: answers one request frame with a reply frame, or with
// nothing (a frame not addressed to it, a garbled frame, an injected
// silence).
class Slave {
 public:
  virtual ~Slave() = default;
  virtual std::optional<Bytes> answer(std::span<const std::uint8_t> request) = 0;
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
