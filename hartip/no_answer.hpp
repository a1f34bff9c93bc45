// The reply a HART-IP device sends where no field device answers a request
// (the request is for another device): a reply frame from the request's
// address for the request's command, whose first status byte is the
// communication error 0x84 and whose device status is 0. A client takes it
// as no answer, without waiting for its time-out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hart/transport.hpp"

namespace qvr::hartip {

// Communication error (bit 7) with the bit that names no error on the line:
// nothing answered.
inline constexpr std::uint8_t kNoAnswerStatus = 0x84;

// The no-answer reply to a request frame; nothing when the bytes are not a
// well-formed request.
std::optional<hart::Bytes> noAnswerReply(std::span<const std::uint8_t> request);

// Whether reply is a no-answer reply to request: a reply frame for its
// command whose first status byte is kNoAnswerStatus.
bool isNoAnswerReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

}  // namespace qvr::hartip
