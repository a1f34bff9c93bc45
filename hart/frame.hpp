// HART token-passing frames: building and checking the bytes between the
// preambles and the end of the checksum.
//
//   delimiter | address (1 or 5 bytes) | expansion (0..3) | command |
//   byte count | data (byte count bytes) | check byte
//
// The delimiter says the address form (bit 7: unique five-byte address),
// the number of expansion bytes (bits 6..5), the physical layer (bits 4..3,
// asynchronous here) and the frame type (bits 2..0). The check byte is the
// exclusive-or of every byte before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hart/transport.hpp"

namespace qvr::hart {

enum class FrameType : std::uint8_t {
  Burst = 1,    // BACK: a burst-mode slave's unsolicited reply
  Request = 2,  // STX: master to slave
  Reply = 6,    // ACK: slave to master
};

inline constexpr std::uint8_t kLongAddressBit = 0x80;    // in the delimiter
inline constexpr std::uint8_t kPrimaryMasterBit = 0x80;  // in the first address byte
inline constexpr std::uint8_t kBurstModeBit = 0x40;      // in the first address byte
inline constexpr std::uint8_t kPollingAddressMask = 0x3F;
inline constexpr std::size_t kMaxDataBytes = 255;
inline constexpr std::size_t kMaxExpansionBytes = 3;

// The five bytes of a unique address with the master and burst bits clear:
// the low six bits of the manufacturer id, the device type and the three
// bytes of the device id.
using UniqueAddress = std::array<std::uint8_t, 5>;
UniqueAddress makeUniqueAddress(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId);

struct Frame {
  FrameType type = FrameType::Request;
  bool longAddress = false;
  bool primaryMaster = true;        // false: secondary master
  bool burstMode = false;           // the slave is in burst mode (replies only)
  std::uint8_t pollingAddress = 0;  // short frames: 0..63
  UniqueAddress uniqueAddress{};    // long frames: master and burst bits kept apart
  Bytes expansion;                  // 0..3 bytes
  std::uint8_t command = 0;
  Bytes data;  // 0..255 bytes; replies start with the two status bytes

  bool operator==(const Frame&) const = default;
};

// Short frame (polling address) and long frame (unique address) helpers.
Frame shortFrame(FrameType type, std::uint8_t pollingAddress, std::uint8_t command, Bytes data = {});
Frame longFrame(FrameType type, const UniqueAddress& address, std::uint8_t command, Bytes data = {});

// The exclusive-or of all bytes.
std::uint8_t longitudinalParity(std::span<const std::uint8_t> bytes);

// The frame's bytes, check byte included. Throws std::invalid_argument for a
// frame that cannot be sent: more than 255 data bytes, more than three
// expansion bytes, a polling address above 63, a unique address whose first
// byte uses the master or burst bits.
Bytes buildFrame(const Frame& frame);

enum class FrameError {
  None,
  Empty,
  UnknownDelimiter,      // frame type or physical layer not known
  Truncated,             // ends before the byte count
  ByteCountBeyondFrame,  // the byte count runs past the end of the bytes
  TrailingBytes,         // bytes after the check byte
  ChecksumMismatch,
};

struct FrameParseResult {
  std::optional<Frame> frame;  // set exactly when error == None
  FrameError error = FrameError::None;
  std::string message;  // what is wrong, for people; empty when the frame is good
  explicit operator bool() const { return error == FrameError::None; }
};

// Checks every length before using it; never reads past the bytes given.
FrameParseResult parseFrame(std::span<const std::uint8_t> bytes);

std::string_view frameErrorName(FrameError error);

// ---- the two status bytes that open every reply's data ----

// Bit 7 of the first byte set: the slave saw a communication error in the
// request and the remaining bits name it; otherwise the byte is the command's
// response code. The second byte is the field device status.
inline constexpr std::uint8_t kCommunicationErrorBit = 0x80;
namespace comm_error {
inline constexpr std::uint8_t kVerticalParity = 0x40;
inline constexpr std::uint8_t kOverrun = 0x20;
inline constexpr std::uint8_t kFraming = 0x10;
inline constexpr std::uint8_t kLongitudinalParity = 0x08;
inline constexpr std::uint8_t kBufferOverflow = 0x02;
}  // namespace comm_error
namespace device_status {
inline constexpr std::uint8_t kDeviceMalfunction = 0x80;
inline constexpr std::uint8_t kConfigurationChanged = 0x40;
inline constexpr std::uint8_t kColdStart = 0x20;
inline constexpr std::uint8_t kMoreStatusAvailable = 0x10;
inline constexpr std::uint8_t kLoopCurrentFixed = 0x08;
inline constexpr std::uint8_t kLoopCurrentSaturated = 0x04;
inline constexpr std::uint8_t kNonPrimaryVariableOutOfLimits = 0x02;
inline constexpr std::uint8_t kPrimaryVariableOutOfLimits = 0x01;
}  // namespace device_status

struct ReplyStatus {
  bool communicationError = false;
  std::uint8_t responseCode = 0;         // the first byte as sent
  std::uint8_t communicationErrors = 0;  // first byte without bit 7, when communicationError
  std::uint8_t deviceStatus = 0;
};

// The status bytes of a reply's data, or nothing when fewer than two bytes.
std::optional<ReplyStatus> replyStatus(std::span<const std::uint8_t> replyData);
// The reply data a slave sends: response code, device status, then payload.
Bytes replyData(std::uint8_t responseCode, std::uint8_t deviceStatus, std::span<const std::uint8_t> payload = {});
// Names of the communication error bits set, e.g. "framing error, overrun".
std::string describeCommunicationErrors(std::uint8_t bits);

}  // namespace qvr::hart
