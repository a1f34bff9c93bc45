// The master's end of a serial HART line: sends a request frame behind its
// preambles and finds the reply among whatever else is on the line.
//
// The frame is sent as the host built it (address, master bit, check
// byte). Before it go 5 preambles (or the count the device string gives) until a reply to
// command 0 or 11 told how many the device wants; then that many, never
// fewer than the count the device string gives.
//
// The reply is the first good frame on the line that answers this request:
// a reply (not a burst frame, not a request of another master, not the
// echo of our own), to this master, from the address the request went to,
// for its command. Two preambles before it are enough. A frame that arrives
// with a bad check byte or a parity error is a communication error: the
// exchange ends without a reply once the line is quiet, and the session's
// link sends the request again (no retries here). Nothing starting within
// the reply timeout ends the exchange without a reply too. A port that
// fails (the modem unplugged) throws PortError, which the link takes as a
// lost connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/transport.hpp"
#include "serial/options.hpp"
#include "serial/port.hpp"

namespace qvr::serial {

// What crossed the line, for people and benchmarks.
struct LineCounters {
  std::uint64_t exchanges = 0;
  std::uint64_t bytesSent = 0;      // preambles and frames
  std::uint64_t bytesReceived = 0;  // everything the line delivered, echo and noise included
  std::uint64_t replyBytes = 0;     // the replies taken: their preambles and frames
  std::uint64_t garbled = 0;        // frames dropped for a check byte or parity error
};

class SerialTransport final : public hart::Transport {
 public:
  // Opens the port (throws PortError, see Port).
  explicit SerialTransport(SerialOptions options);

  std::optional<hart::Bytes> exchange(std::span<const std::uint8_t> request) override;
  // The polling address and master the device string gives, for the host's frames.
  std::uint8_t pollingAddress() const override { return options_.pollingAddress; }
  bool primaryMaster() const override { return options_.primaryMaster; }

  const SerialOptions& options() const { return options_; }
  // What the port could not do (parity, modem lines), to be shown once.
  const std::string& note() const { return port_.note(); }
  // Preambles the next request gets.
  unsigned preambles() const { return preambles_; }
  const LineCounters& counters() const { return counters_; }

 private:
  void send(std::span<const std::uint8_t> wire);
  void learnPreambles(const hart::Frame& reply);

  SerialOptions options_;
  Port port_;
  unsigned preambles_;
  LineCounters counters_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> errors_;
};

// Opens the line a `serial:PATH[?options]` device string names (throws
// std::invalid_argument for the device string, PortError for the port).
std::unique_ptr<SerialTransport> open(const std::string& device);

}  // namespace qvr::serial
