// The host's end of the line to a device, as a HART master keeps it: a
// request that gets no valid answer is sent again (the retries), and a
// device that still gives none, or a transport that fails, is lost. From
// then on every request fails at once, until the line is made again
// (reconnect), so that nothing is reported as sent to a device that is gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "hart/transport.hpp"

namespace qvr::session {

// Thrown by a lost link for every request.
class ConnectionLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kConnectionLost = "connection to the device lost";
inline constexpr int kDefaultRetries = 3;

class Link final : public hart::Transport {
 public:
  // Opens the transport the line uses; called again by reopen(). Throws when
  // it cannot (a HART-IP server that does not answer).
  using Opener = std::function<std::unique_ptr<hart::Transport>()>;

  Link(Opener opener, int retries);

  // Sends the request, again up to `retries` times while no valid frame
  // comes back. Nothing when the device never answered (the link is lost
  // now); throws ConnectionLost when the link was lost before, or when the
  // transport failed (lost now).
  std::optional<hart::Bytes> exchange(std::span<const std::uint8_t> request) override;

  // A device the component does not describe is sent the universal
  // commands only: any other request is refused (hart::NotSent) with `why`.
  void onlyUniversalCommands(std::string why) { notDescribed_ = std::move(why); }
  void allCommands() { notDescribed_.clear(); }

  std::uint8_t pollingAddress() const override { return transport_ ? transport_->pollingAddress() : 0; }
  bool primaryMaster() const override { return !transport_ || transport_->primaryMaster(); }

  bool lost() const { return lost_; }
  // Why the link was lost (or the last failure), empty while all went well.
  const std::string& lastError() const { return lastError_; }
  // Opens the transport again and takes requests again; false (still lost,
  // lastError saying why) when the transport cannot be opened.
  bool reopen();
  // Takes requests again after a silence, without opening the transport
  // again: polling addresses where nobody answers is no loss of the line.
  // False when the transport itself failed (then only reopen helps).
  bool resumeAfterSilence();

 private:
  void lose(const std::string& why);

  Opener opener_;
  std::unique_ptr<hart::Transport> transport_;
  int retries_;
  bool lost_ = false;
  std::string lastError_;
  std::string notDescribed_;
  bool transportFailed_ = false;
};

}  // namespace qvr::session
