#include "hartip/no_answer.hpp"

#include "hart/frame.hpp"

namespace qvr::hartip {
namespace {

// Command 31 carries a command number of two bytes at the head of the
// request's data, and its replies repeat it after the status bytes.
constexpr std::uint8_t kExpandedCommand = 31;
constexpr std::size_t kExpandedCommandBytes = 2;

}  // namespace

std::optional<hart::Bytes> noAnswerReply(std::span<const std::uint8_t> request) {
  const hart::FrameParseResult parsed = hart::parseFrame(request);
  if (!parsed || parsed.frame->type != hart::FrameType::Request) return std::nullopt;
  hart::Frame reply = *parsed.frame;
  reply.type = hart::FrameType::Reply;
  reply.burstMode = false;
  reply.data = {kNoAnswerStatus, 0};
  const auto& data = parsed.frame->data;
  if (reply.command == kExpandedCommand && data.size() >= kExpandedCommandBytes)
    reply.data.insert(reply.data.end(), data.begin(), data.begin() + kExpandedCommandBytes);
  return hart::buildFrame(reply);
}

// The status byte decides: no field device sends 0x84 (its bit 2 names no
// error on the line). The address bits are not compared, since servers
// differ in the master and burst bits they set in this reply.
bool isNoAnswerReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
  const hart::FrameParseResult sent = hart::parseFrame(request);
  const hart::FrameParseResult got = hart::parseFrame(reply);
  return sent && got && got.frame->type == hart::FrameType::Reply && got.frame->command == sent.frame->command &&
         !got.frame->data.empty() && got.frame->data[0] == kNoAnswerStatus;
}

}  // namespace qvr::hartip
