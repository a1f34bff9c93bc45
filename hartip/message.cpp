#include "hartip/message.hpp"

#include <array>
#include <limits>

namespace qvr::hartip {
namespace {

void putUint16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t getUint16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The status texts of the session services. A row without a message id
// holds for every message.
struct StatusRow {
  std::optional<MessageId> messageId;
  std::uint8_t code;
  std::string_view text;
};

constexpr std::array kStatusRows{
    StatusRow{std::nullopt, status::kSuccess, "success"},
    StatusRow{MessageId::SessionInitiate, status::kInvalidSelection, "invalid selection (unknown master type)"},
    StatusRow{std::nullopt, status::kTooFewDataBytes, "too few data bytes received"},
    StatusRow{std::nullopt, status::kDeviceSpecificError, "device-specific command error"},
    StatusRow{MessageId::SessionInitiate, status::kSetToNearestValue,
              "set to nearest possible value (inactivity close time)"},
    StatusRow{MessageId::SessionInitiate, status::kVersionNotSupported, "version not supported"},
    StatusRow{MessageId::SessionInitiate, status::kAllSessionsInUse, "all available sessions in use"},
    StatusRow{MessageId::SessionInitiate, status::kAccessRestricted, "access restricted (session already established)"},
    StatusRow{MessageId::TokenPassingPdu, status::kAccessRestricted, "access restricted (server resources exhausted)"},
};

}  // namespace

Bytes encodeMessage(MessageType type, std::uint8_t messageId, std::uint8_t status, std::uint16_t sequenceNumber,
                    std::span<const std::uint8_t> body) {
  if (body.size() > kMaxBodySize)
    throw std::length_error("HART-IP message body of " + std::to_string(body.size()) + " bytes exceeds the limit of " +
                            std::to_string(kMaxBodySize));
  Bytes out;
  out.reserve(kHeaderSize + body.size());
  out.push_back(kVersion);
  out.push_back(static_cast<std::uint8_t>(type));
  out.push_back(messageId);
  out.push_back(status);
  putUint16(out, sequenceNumber);
  putUint16(out, static_cast<std::uint16_t>(kHeaderSize + body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<Header> decodeHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  Header h;
  h.version = bytes[0];
  h.messageType = bytes[1];
  h.messageId = bytes[2];
  h.status = bytes[3];
  h.sequenceNumber = getUint16(bytes, 4);
  h.byteCount = getUint16(bytes, 6);
  return h;
}

FramingFault checkByteCount(const Header& header) {
  if (header.byteCount < kHeaderSize) return FramingFault::ByteCountBelowHeader;
  if (header.byteCount > kMaxMessageSize) return FramingFault::ByteCountAboveLimit;
  return FramingFault::None;
}

FramingFault checkFraming(std::span<const std::uint8_t> message) {
  const auto header = decodeHeader(message);
  if (!header) return FramingFault::TruncatedHeader;
  if (const auto fault = checkByteCount(*header); fault != FramingFault::None) return fault;
  if (header->byteCount > message.size()) return FramingFault::ByteCountAboveReceived;
  if (header->byteCount < message.size()) return FramingFault::ByteCountBelowReceived;
  return FramingFault::None;
}

std::string describe(FramingFault fault, std::size_t received, const Header* header) {
  const std::string count = header ? "byte count " + std::to_string(header->byteCount) : "byte count";
  switch (fault) {
    case FramingFault::None:
      return "well-formed";
    case FramingFault::TruncatedHeader:
      return "truncated HART-IP message: " + std::to_string(received) + " bytes, less than the " +
             std::to_string(kHeaderSize) + "-byte header";
    case FramingFault::ByteCountBelowHeader:
      return "malformed HART-IP message: " + count + " is smaller than the " + std::to_string(kHeaderSize) +
             "-byte header";
    case FramingFault::ByteCountAboveLimit:
      return "malformed HART-IP message: " + count + " exceeds the limit of " + std::to_string(kMaxMessageSize) +
             " bytes";
    case FramingFault::ByteCountAboveReceived:
      return "truncated HART-IP message: " + count + " but only " + std::to_string(received) + " bytes arrived";
    case FramingFault::ByteCountBelowReceived:
      return "malformed HART-IP message: " + count + " but " + std::to_string(received) + " bytes arrived";
  }
  return "unknown framing fault";
}

Bytes encodeSessionParameters(const SessionParameters& parameters) {
  const auto ms = parameters.inactivityCloseTime.count();
  const auto time = static_cast<std::uint32_t>(
      ms < 0 ? 0 : (ms > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max() : ms));
  return {parameters.masterType, static_cast<std::uint8_t>(time >> 24), static_cast<std::uint8_t>(time >> 16),
          static_cast<std::uint8_t>(time >> 8), static_cast<std::uint8_t>(time)};
}

std::optional<SessionParameters> decodeSessionParameters(std::span<const std::uint8_t> body) {
  if (body.size() < kSessionInitiateBodySize) return std::nullopt;
  const std::uint32_t time = (std::uint32_t{body[1]} << 24) | (std::uint32_t{body[2]} << 16) |
                             (std::uint32_t{body[3]} << 8) | std::uint32_t{body[4]};
  return SessionParameters{body[0], std::chrono::milliseconds(time)};
}

std::string describeStatus(std::uint8_t messageId, std::uint8_t code) {
  for (const auto& row : kStatusRows)
    if (row.code == code && (!row.messageId || static_cast<std::uint8_t>(*row.messageId) == messageId))
      return "status " + std::to_string(code) + ": " + std::string(row.text);
  return "status " + std::to_string(code);
}

std::string_view messageName(std::uint8_t messageId) {
  switch (static_cast<MessageId>(messageId)) {
    case MessageId::SessionInitiate:
      return "session initiate";
    case MessageId::SessionClose:
      return "session close";
    case MessageId::KeepAlive:
      return "keep alive";
    case MessageId::TokenPassingPdu:
      return "token-passing PDU";
  }
  return "unknown message";
}

std::string_view describe(ErrorCode code) {
  switch (code) {
    case ErrorCode::SessionClosed:
      return "session closed";
    case ErrorCode::PrimarySessionUnavailable:
      return "primary session unavailable";
    case ErrorCode::ServiceUnavailable:
      return "service unavailable";
  }
  return "unknown error code";
}

}  // namespace qvr::hartip
