// HART-IP messages: the eight-byte header, the message bodies of the session
// services and the checks every received message passes before its fields
// are used.
//
//   version | message type | message id | status | sequence number (2) |
//   byte count (2, the whole message, header included)
//
// Multi-byte fields are big-endian. A token-passing PDU message carries one
// HART frame (delimiter ... check byte) as its body.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hart/transport.hpp"

namespace qvr::hartip {

using hart::Bytes;

inline constexpr std::uint16_t kDefaultPort = 5094;
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
// Room for the longest HART frame (267 bytes) with margin; a byte count
// beyond this is refused rather than trusted.
inline constexpr std::size_t kMaxBodySize = 512;
inline constexpr std::size_t kMaxMessageSize = kHeaderSize + kMaxBodySize;
inline constexpr std::size_t kSessionInitiateBodySize = 5;

enum class MessageType : std::uint8_t {
  Request = 0,
  Response = 1,
  Publish = 2,
  Error = 3,  // body: one ErrorCode
  Nak = 15,   // the message could not be taken; the status says why
};

enum class MessageId : std::uint8_t {
  SessionInitiate = 0,
  SessionClose = 1,
  KeepAlive = 2,
  TokenPassingPdu = 3,
};

enum class MasterType : std::uint8_t { Secondary = 0, Primary = 1 };

// The body of an Error message.
enum class ErrorCode : std::uint8_t {
  SessionClosed = 0,
  PrimarySessionUnavailable = 1,
  ServiceUnavailable = 2,
};

// Header status codes (the HART response-code numbering).
namespace status {
inline constexpr std::uint8_t kSuccess = 0;
inline constexpr std::uint8_t kInvalidSelection = 2;
inline constexpr std::uint8_t kTooFewDataBytes = 5;
inline constexpr std::uint8_t kDeviceSpecificError = 6;
inline constexpr std::uint8_t kSetToNearestValue = 8;  // a warning: the request was taken
inline constexpr std::uint8_t kVersionNotSupported = 14;
inline constexpr std::uint8_t kAllSessionsInUse = 15;
inline constexpr std::uint8_t kAccessRestricted = 16;
}  // namespace status

// A protocol violation or a failed connection, with a text for people.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Header {
  std::uint8_t version = kVersion;
  std::uint8_t messageType = 0;  // raw: a received value need not be a known MessageType
  std::uint8_t messageId = 0;
  std::uint8_t status = 0;
  std::uint16_t sequenceNumber = 0;
  std::uint16_t byteCount = kHeaderSize;

  bool is(MessageType type) const { return messageType == static_cast<std::uint8_t>(type); }
  bool is(MessageId id) const { return messageId == static_cast<std::uint8_t>(id); }
};

// Header plus body; the byte count is the total size. A body longer than
// kMaxBodySize is refused with std::length_error.
Bytes encodeMessage(MessageType type, std::uint8_t messageId, std::uint8_t status, std::uint16_t sequenceNumber,
                    std::span<const std::uint8_t> body = {});
inline Bytes encodeMessage(MessageType type, MessageId id, std::uint8_t status, std::uint16_t sequenceNumber,
                           std::span<const std::uint8_t> body = {}) {
  return encodeMessage(type, static_cast<std::uint8_t>(id), status, sequenceNumber, body);
}

// The header fields of the first kHeaderSize bytes; nothing when fewer
// bytes are there. The byte count is read, not checked.
std::optional<Header> decodeHeader(std::span<const std::uint8_t> bytes);

// What is wrong with the framing of a received message, if anything.
enum class FramingFault {
  None,
  TruncatedHeader,         // fewer bytes than a header
  ByteCountBelowHeader,    // the byte count cannot even cover the header
  ByteCountAboveLimit,     // more than kMaxMessageSize
  ByteCountAboveReceived,  // the message is shorter than its byte count
  ByteCountBelowReceived,  // bytes follow the end the byte count gives
};

// Checks a message that arrived whole (a datagram) against its byte count.
FramingFault checkFraming(std::span<const std::uint8_t> message);
// Checks the byte count of a header alone, as a stream reader must before
// it waits for the body.
FramingFault checkByteCount(const Header& header);
std::string describe(FramingFault fault, std::size_t received, const Header* header = nullptr);

// The body of a session initiate request and of its response.
struct SessionParameters {
  std::uint8_t masterType = static_cast<std::uint8_t>(MasterType::Primary);
  std::chrono::milliseconds inactivityCloseTime{0};  // 32 bits on the wire
};
Bytes encodeSessionParameters(const SessionParameters& parameters);
// Nothing when the body is shorter than kSessionInitiateBodySize.
std::optional<SessionParameters> decodeSessionParameters(std::span<const std::uint8_t> body);

// Texts for people: the status of a response to the given message, the
// message id, an error code.
std::string describeStatus(std::uint8_t messageId, std::uint8_t status);
std::string_view messageName(std::uint8_t messageId);
std::string_view describe(ErrorCode code);

}  // namespace qvr::hartip
