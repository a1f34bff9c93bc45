#include "hart/frame.hpp"

#include <stdexcept>

namespace qvr::hart {
namespace {

constexpr std::uint8_t kFrameTypeMask = 0x07;
constexpr std::uint8_t kPhysicalLayerMask = 0x18;  // 0: asynchronous
constexpr std::uint8_t kExpansionShift = 5;
constexpr std::uint8_t kExpansionMask = 0x60;

std::optional<FrameType> frameType(std::uint8_t delimiter) {
  if ((delimiter & kPhysicalLayerMask) != 0) return std::nullopt;
  switch (delimiter & kFrameTypeMask) {
    case 1:
      return FrameType::Burst;
    case 2:
      return FrameType::Request;
    case 6:
      return FrameType::Reply;
    default:
      return std::nullopt;
  }
}

std::string hexByte(std::uint8_t byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

FrameParseResult failure(FrameError error, std::string message) {
  FrameParseResult result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

}  // namespace

UniqueAddress makeUniqueAddress(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId) {
  return {static_cast<std::uint8_t>(manufacturerId & kPollingAddressMask), deviceType,
          static_cast<std::uint8_t>(deviceId >> 16), static_cast<std::uint8_t>(deviceId >> 8),
          static_cast<std::uint8_t>(deviceId)};
}

Frame shortFrame(FrameType type, std::uint8_t pollingAddress, std::uint8_t command, Bytes data) {
  Frame frame;
  frame.type = type;
  frame.pollingAddress = pollingAddress;
  frame.command = command;
  frame.data = std::move(data);
  return frame;
}

Frame longFrame(FrameType type, const UniqueAddress& address, std::uint8_t command, Bytes data) {
  Frame frame;
  frame.type = type;
  frame.longAddress = true;
  frame.uniqueAddress = address;
  frame.command = command;
  frame.data = std::move(data);
  return frame;
}

std::uint8_t longitudinalParity(std::span<const std::uint8_t> bytes) {
  std::uint8_t parity = 0;
  for (std::uint8_t byte : bytes) parity ^= byte;
  return parity;
}

Bytes buildFrame(const Frame& frame) {
  if (frame.data.size() > kMaxDataBytes)
    throw std::invalid_argument("HART frame: " + std::to_string(frame.data.size()) +
                                " data bytes, at most 255 fit the byte count");
  if (frame.expansion.size() > kMaxExpansionBytes) throw std::invalid_argument("HART frame: at most 3 expansion bytes");
  const std::uint8_t masterAndBurst =
      static_cast<std::uint8_t>((frame.primaryMaster ? kPrimaryMasterBit : 0) | (frame.burstMode ? kBurstModeBit : 0));

  Bytes out;
  out.reserve(1 + 5 + frame.expansion.size() + 2 + frame.data.size() + 1);
  out.push_back(static_cast<std::uint8_t>((frame.longAddress ? kLongAddressBit : 0) |
                                          (frame.expansion.size() << kExpansionShift) |
                                          static_cast<std::uint8_t>(frame.type)));
  if (frame.longAddress) {
    if ((frame.uniqueAddress[0] & ~kPollingAddressMask) != 0)
      throw std::invalid_argument("HART frame: the unique address's first byte has only six bits");
    out.push_back(static_cast<std::uint8_t>(masterAndBurst | frame.uniqueAddress[0]));
    out.insert(out.end(), frame.uniqueAddress.begin() + 1, frame.uniqueAddress.end());
  } else {
    if (frame.pollingAddress > kPollingAddressMask)
      throw std::invalid_argument("HART frame: polling address " + std::to_string(frame.pollingAddress) +
                                  " is above 63");
    out.push_back(static_cast<std::uint8_t>(masterAndBurst | frame.pollingAddress));
  }
  out.insert(out.end(), frame.expansion.begin(), frame.expansion.end());
  out.push_back(frame.command);
  out.push_back(static_cast<std::uint8_t>(frame.data.size()));
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  out.push_back(longitudinalParity(out));
  return out;
}

FrameParseResult parseFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return failure(FrameError::Empty, "empty frame");
  const std::uint8_t delimiter = bytes[0];
  const std::optional<FrameType> type = frameType(delimiter);
  if (!type) return failure(FrameError::UnknownDelimiter, "unknown delimiter " + hexByte(delimiter));

  Frame frame;
  frame.type = *type;
  frame.longAddress = (delimiter & kLongAddressBit) != 0;
  const std::size_t addressSize = frame.longAddress ? 5 : 1;
  const std::size_t expansionSize = (delimiter & kExpansionMask) >> kExpansionShift;
  // Delimiter, address, expansion, command and byte count come before the data.
  const std::size_t header = 1 + addressSize + expansionSize + 2;
  if (bytes.size() < header)
    return failure(FrameError::Truncated, "frame of " + std::to_string(bytes.size()) +
                                              " bytes ends before its byte count (" + std::to_string(header) +
                                              " bytes needed)");
  const std::size_t byteCount = bytes[header - 1];
  const std::size_t total = header + byteCount + 1;
  if (bytes.size() < total)
    return failure(FrameError::ByteCountBeyondFrame, "byte count " + std::to_string(byteCount) +
                                                         " runs past the frame (" + std::to_string(bytes.size()) +
                                                         " bytes, " + std::to_string(total) + " needed)");
  if (bytes.size() > total)
    return failure(FrameError::TrailingBytes, std::to_string(bytes.size() - total) + " bytes after the check byte");
  const std::uint8_t expected = longitudinalParity(bytes.first(total - 1));
  if (expected != bytes[total - 1])
    return failure(FrameError::ChecksumMismatch,
                   "check byte " + hexByte(bytes[total - 1]) + ", longitudinal parity is " + hexByte(expected));

  const std::uint8_t first = bytes[1];
  frame.primaryMaster = (first & kPrimaryMasterBit) != 0;
  frame.burstMode = (first & kBurstModeBit) != 0;
  if (frame.longAddress) {
    frame.uniqueAddress = {static_cast<std::uint8_t>(first & kPollingAddressMask), bytes[2], bytes[3], bytes[4],
                           bytes[5]};
  } else {
    frame.pollingAddress = static_cast<std::uint8_t>(first & kPollingAddressMask);
  }
  const std::size_t expansionStart = 1 + addressSize;
  frame.expansion.assign(bytes.begin() + expansionStart, bytes.begin() + expansionStart + expansionSize);
  frame.command = bytes[header - 2];
  frame.data.assign(bytes.begin() + header, bytes.begin() + header + byteCount);

  FrameParseResult result;
  result.frame = std::move(frame);
  return result;
}

std::string_view frameErrorName(FrameError error) {
  switch (error) {
    case FrameError::None:
      return "none";
    case FrameError::Empty:
      return "empty";
    case FrameError::UnknownDelimiter:
      return "unknown delimiter";
    case FrameError::Truncated:
      return "truncated";
    case FrameError::ByteCountBeyondFrame:
      return "byte count beyond frame";
    case FrameError::TrailingBytes:
      return "trailing bytes";
    case FrameError::ChecksumMismatch:
      return "checksum mismatch";
  }
  return "unknown";
}

std::optional<ReplyStatus> replyStatus(std::span<const std::uint8_t> replyData) {
  if (replyData.size() < 2) return std::nullopt;
  ReplyStatus status;
  status.responseCode = replyData[0];
  status.communicationError = (replyData[0] & kCommunicationErrorBit) != 0;
  if (status.communicationError)
    status.communicationErrors = static_cast<std::uint8_t>(replyData[0] & ~kCommunicationErrorBit);
  status.deviceStatus = replyData[1];
  return status;
}

Bytes replyData(std::uint8_t responseCode, std::uint8_t deviceStatus, std::span<const std::uint8_t> payload) {
  Bytes data;
  data.reserve(2 + payload.size());
  data.push_back(responseCode);
  data.push_back(deviceStatus);
  for (std::uint8_t byte : payload) data.push_back(byte);
  return data;
}

std::string describeCommunicationErrors(std::uint8_t bits) {
  struct Name {
    std::uint8_t bit;
    const char* text;
  };
  static constexpr Name names[] = {{comm_error::kVerticalParity, "vertical parity error"},
                                   {comm_error::kOverrun, "overrun error"},
                                   {comm_error::kFraming, "framing error"},
                                   {comm_error::kLongitudinalParity, "longitudinal parity error"},
                                   {comm_error::kBufferOverflow, "buffer overflow"}};
  std::string text;
  for (const Name& name : names) {
    if ((bits & name.bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += name.text;
  }
  return text.empty() ? "unspecified communication error" : text;
}

}  // namespace qvr::hart
