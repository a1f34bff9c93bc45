// A person's wish to stop a long transfer (an upload, a download), taken
// between exchanges. It is asked for from any thread (a page's Cancel
// button, a terminal's interrupt) while the transfer runs on another; the
// transfer looks at it before each exchange it starts, so that nothing is
// cut off in the middle of a request and its reply.
#pragma once

#include <atomic>

namespace qvr::session {

// How a transfer says that it ended early because it was cancelled.
inline constexpr const char* kCancelledByUser = "cancelled by the user";

class Cancellation {
 public:
  void request() noexcept { requested_.store(true); }
  bool requested() const noexcept { return requested_.load(); }
  // A new transfer starts without the wish that ended an old one.
  void clear() noexcept { requested_.store(false); }

 private:
  std::atomic<bool> requested_{false};
};

}  // namespace qvr::session
