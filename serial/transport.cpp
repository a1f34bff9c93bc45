#include "serial/transport.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "hart/frame.hpp"

namespace qvr::serial {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr std::uint8_t kIdentify = 0;
constexpr std::uint8_t kIdentifyByTag = 11;
constexpr std::uint8_t kIdentifyMarker = 254;
// Command 0 and 11 replies: status, status, 254, manufacturer, device type,
// request preambles, ...
constexpr std::size_t kRequestPreamblesAt = 2 + 3;

// Once a reply has started, a pause this long between its characters ends
// it. The line allows less than one character; USB adapters deliver in
// chunks some milliseconds apart, so the master is lenient.
constexpr microseconds kGapAllowance = characters(5);
// The longest message: 20 preambles and a long frame with three expansion
// bytes and 255 data bytes.
constexpr microseconds kLongestMessage = characters(20 + 1 + 5 + 3 + 2 + 255 + 1);

bool sameAddress(const hart::Frame& reply, const hart::Frame& request) {
  if (reply.longAddress != request.longAddress) return false;
  return request.longAddress ? reply.uniqueAddress == request.uniqueAddress
                             : reply.pollingAddress == request.pollingAddress;
}

}  // namespace

SerialTransport::SerialTransport(SerialOptions options)
    : options_(std::move(options)), port_(options_.path), preambles_(options_.preambles) {
  // The transmitter is off while the master listens.
  if (options_.rts == Rts::Keyed) port_.setRts(false);
  if (options_.rts == Rts::Inverted) port_.setRts(true);
}

void SerialTransport::send(std::span<const std::uint8_t> wire) {
  const bool keyed = options_.rts != Rts::Auto;
  const bool on = options_.rts == Rts::Keyed;
  if (keyed) port_.setRts(on);
  port_.write(wire);
  if (keyed) {
    // RTS stays until the last stop bit has left the modem.
    port_.drain();
    if (options_.turnaround.count() > 0) std::this_thread::sleep_for(options_.turnaround);
    port_.setRts(!on);
  }
}

void SerialTransport::learnPreambles(const hart::Frame& reply) {
  if (reply.command != kIdentify && reply.command != kIdentifyByTag) return;
  const auto status = hart::replyStatus(reply.data);
  if (!status || status->communicationError || reply.data.size() <= kRequestPreamblesAt) return;
  if (reply.data[2] != kIdentifyMarker) return;
  const unsigned wanted = reply.data[kRequestPreamblesAt];
  preambles_ = std::clamp(wanted, options_.preambles, kMaxPreambles);
}

std::optional<hart::Bytes> SerialTransport::exchange(std::span<const std::uint8_t> request) {
  const hart::FrameParseResult parsed = hart::parseFrame(request);
  if (!parsed || parsed.frame->type != hart::FrameType::Request)
    throw std::invalid_argument("serial line: only a well-formed request frame can be sent" +
                                (parsed ? std::string() : ": " + parsed.message));
  const hart::Frame& sent = *parsed.frame;
  ++counters_.exchanges;

  // What is left from before (a late reply, a burst frame) is not this
  // request's reply.
  port_.flushInput();
  bytes_.clear();
  errors_.clear();

  hart::Bytes wire(preambles_, kPreamble);
  wire.insert(wire.end(), request.begin(), request.end());
  const auto sendStart = Clock::now();
  send(wire);
  port_.drain();
  counters_.bytesSent += wire.size();
  // The wait for the reply starts when the request's last byte has left:
  // after tcdrain, and not before its time on the line (a pty drains at once).
  Clock::time_point listenFrom = std::max(Clock::now(), sendStart + characters(static_cast<long>(wire.size())));
  // The modem's echo of the request comes first and is no reply.
  bool awaitingEcho = options_.echo;
  Clock::time_point startBy = listenFrom + options_.replyTimeout();
  Clock::time_point giveUp = startBy + kLongestMessage;
  Clock::time_point lastByte{};
  bool garbled = false;

  for (;;) {
    // Take every frame the buffer holds.
    for (;;) {
      const Found found = findFrame(bytes_, errors_);
      if (found.kind == Found::Kind::Incomplete || found.kind == Found::Kind::None) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
        errors_.erase(errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
        break;
      }
      const auto frameBytes = found.bytes(bytes_);
      hart::Bytes taken(frameBytes.begin(), frameBytes.end());
      const std::size_t preambles = found.preambles;
      const bool good = found.kind == Found::Kind::Frame;
      std::optional<hart::Frame> frame = found.parsed.frame;
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
      errors_.erase(errors_.begin(), errors_.begin() + static_cast<std::ptrdiff_t>(found.consumed));
      if (!good) {
        ++counters_.garbled;
        garbled = true;
        continue;
      }
      if (frame->type == hart::FrameType::Request) {
        // Our own request handed back, or another master's request.
        if (awaitingEcho && std::equal(taken.begin(), taken.end(), request.begin(), request.end())) {
          awaitingEcho = false;
          listenFrom = Clock::now();
          startBy = listenFrom + options_.replyTimeout();
          giveUp = startBy + kLongestMessage;
        }
        continue;
      }
      if (frame->type != hart::FrameType::Reply) continue;       // a burst frame
      if (frame->primaryMaster != sent.primaryMaster) continue;  // the other master's reply
      if (!sameAddress(*frame, sent) || frame->command != sent.command) continue;
      counters_.replyBytes += preambles + taken.size();
      learnPreambles(*frame);
      return taken;
    }

    const auto now = Clock::now();
    if (garbled && lastByte != Clock::time_point{} && now - lastByte >= kGapAllowance) {
      // The reply was damaged on the way; the line is quiet again, so the
      // request may go again.
      return std::nullopt;
    }
    Clock::time_point deadline = startBy;
    if (lastByte != Clock::time_point{}) deadline = std::max(deadline, lastByte + kGapAllowance);
    deadline = std::min(deadline, giveUp);
    if (now >= deadline) return std::nullopt;
    const std::size_t before = bytes_.size();
    if (port_.read(std::chrono::duration_cast<microseconds>(deadline - now), bytes_, errors_)) {
      counters_.bytesReceived += bytes_.size() - before;
      lastByte = Clock::now();
    }
  }
}

std::unique_ptr<SerialTransport> open(const std::string& device) {
  return std::make_unique<SerialTransport>(parseSerialDevice(device));
}

}  // namespace qvr::serial
