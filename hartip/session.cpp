#include "hartip/session.hpp"

#include <algorithm>
#include <exception>

#include "hartip/no_answer.hpp"

namespace qvr::hartip {
namespace {

Bytes response(const Header& request, std::uint8_t status, std::span<const std::uint8_t> body = {}) {
  return encodeMessage(MessageType::Response, request.messageId, status, request.sequenceNumber, body);
}

Bytes sessionClosedError(const Header& request) {
  const std::uint8_t code[] = {static_cast<std::uint8_t>(ErrorCode::SessionClosed)};
  return encodeMessage(MessageType::Error, request.messageId, status::kSuccess, request.sequenceNumber, code);
}

}  // namespace

bool SessionSlots::acquire() {
  std::lock_guard lock(mutex_);
  if (used_ >= limit_) return false;
  ++used_;
  return true;
}

void SessionSlots::release() {
  std::lock_guard lock(mutex_);
  if (used_ > 0) --used_;
}

std::size_t SessionSlots::inUse() const {
  std::lock_guard lock(mutex_);
  return used_;
}

ServerSession::~ServerSession() {
  if (established_) context_.slots.release();
}

std::chrono::milliseconds ServerSession::inactivityCloseTime() const {
  return established_ ? parameters_.inactivityCloseTime : context_.inactivityBound;
}

ServerSession::Outcome ServerSession::handle(const Header& header, std::span<const std::uint8_t> body) {
  if (!header.is(MessageType::Request)) return {};
  if (header.is(MessageId::SessionInitiate)) return initiate(header, body);
  // Only the session initiate can tell a client that its version is not
  // served; anything else in a foreign version is not ours to answer.
  if (header.version != kVersion) return {};
  if (header.is(MessageId::SessionClose) || header.is(MessageId::KeepAlive) || header.is(MessageId::TokenPassingPdu)) {
    if (!established_) return {sessionClosedError(header), false};
    if (header.is(MessageId::SessionClose)) return {response(header, status::kSuccess), true};
    if (header.is(MessageId::KeepAlive)) return {response(header, status::kSuccess), false};
    return passToSlave(header, body);
  }
  const std::uint8_t code[] = {static_cast<std::uint8_t>(ErrorCode::ServiceUnavailable)};
  return {encodeMessage(MessageType::Nak, header.messageId, status::kSuccess, header.sequenceNumber, code), false};
}

ServerSession::Outcome ServerSession::initiate(const Header& header, std::span<const std::uint8_t> body) {
  if (header.version != kVersion) return {response(header, status::kVersionNotSupported), false};
  if (established_) return {response(header, status::kAccessRestricted, encodeSessionParameters(parameters_)), false};
  const auto requested = decodeSessionParameters(body);
  if (!requested) return {response(header, status::kTooFewDataBytes), false};
  if (requested->masterType != static_cast<std::uint8_t>(MasterType::Primary) &&
      requested->masterType != static_cast<std::uint8_t>(MasterType::Secondary))
    return {response(header, status::kInvalidSelection), false};
  if (!context_.slots.acquire()) {
    if (context_.log) context_.log->warning("session initiate refused: all available sessions in use");
    return {response(header, status::kAllSessionsInUse), true};
  }

  parameters_ = *requested;
  const auto bound = std::max(context_.inactivityBound, kShortestInactivityCloseTime);
  parameters_.inactivityCloseTime = std::clamp(requested->inactivityCloseTime, kShortestInactivityCloseTime, bound);
  established_ = true;
  const auto status =
      parameters_.inactivityCloseTime == requested->inactivityCloseTime ? status::kSuccess : status::kSetToNearestValue;
  return {response(header, status, encodeSessionParameters(parameters_)), false};
}

ServerSession::Outcome ServerSession::passToSlave(const Header& header, std::span<const std::uint8_t> body) {
  if (body.empty()) return {response(header, status::kTooFewDataBytes), false};
  std::optional<Bytes> reply;
  try {
    std::lock_guard lock(context_.slaveMutex);
    reply = context_.slave.answer(body);
    if (!reply && context_.addressed && context_.addressed->isForAnotherDevice(body)) reply = noAnswerReply(body);
  } catch (const std::exception&) {
    // A slave that fails must not take the server down with it.
    return {response(header, status::kDeviceSpecificError), false};
  }
  if (!reply) return {};
  if (reply->size() > kMaxBodySize) return {response(header, status::kDeviceSpecificError), false};
  return {response(header, status::kSuccess, *reply), false};
}

std::optional<Bytes> answerFramingFault(std::span<const std::uint8_t> received) {
  const auto header = decodeHeader(received);
  if (!header) return std::nullopt;
  return encodeMessage(MessageType::Nak, header->messageId, status::kTooFewDataBytes, header->sequenceNumber);
}

}  // namespace qvr::hartip
