#include "session/link.hpp"

#include "hart/frame.hpp"
#include "session/identity.hpp"

namespace qvr::session {

Link::Link(Opener opener, int retries) : opener_(std::move(opener)), retries_(retries < 0 ? 0 : retries) {
  transport_ = opener_();
}

void Link::lose(const std::string& why) {
  lost_ = true;
  lastError_ = why;
}

std::optional<hart::Bytes> Link::exchange(std::span<const std::uint8_t> request) {
  if (lost_ || !transport_) throw ConnectionLost(std::string(kConnectionLost) + ": " + lastError_);
  if (!notDescribed_.empty()) {
    const auto parsed = hart::parseFrame(request);
    if (!parsed || !isUniversalCommand(parsed.frame->command))
      throw hart::NotSent("not sent: " + notDescribed_ + "; only the universal commands (" + kUniversalCommands +
                          ") go to it unless forced");
  }
  std::string failure = "the device did not answer";
  for (int attempt = 0; attempt <= retries_; ++attempt) {
    std::optional<hart::Bytes> reply;
    try {
      reply = transport_->exchange(request);
    } catch (const std::exception& e) {
      // A broken connection does not mend by sending again.
      lose(std::string("the transport failed: ") + e.what());
      transportFailed_ = true;
      throw ConnectionLost(std::string(kConnectionLost) + ": " + lastError_);
    }
    if (!reply) continue;
    // A frame that does not check (check byte, byte count, delimiter) is a
    // communication error on the master's side: the request goes again.
    const auto parsed = hart::parseFrame(*reply);
    if (parsed) return reply;
    failure = "no valid answer (" + parsed.message + ")";
  }
  lose(failure + " after " + std::to_string(retries_ + 1) + (retries_ == 0 ? " try" : " tries"));
  return std::nullopt;
}

bool Link::reopen() {
  transport_.reset();  // a HART-IP session is closed before a new one starts
  try {
    transport_ = opener_();
  } catch (const std::exception& e) {
    lose(std::string("cannot reach the device: ") + e.what());
    return false;
  }
  lost_ = false;
  transportFailed_ = false;
  lastError_.clear();
  return true;
}

bool Link::resumeAfterSilence() {
  if (transportFailed_ || !transport_) return false;
  lost_ = false;
  lastError_.clear();
  return true;
}

}  // namespace qvr::session
