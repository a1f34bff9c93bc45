// A terminal's interrupt (Ctrl-C) or a polite SIGTERM during a transfer.
// Killed midway, a download would leave the device unlocked by its access
// code; so the first signal only asks the transfer to stop between
// exchanges (it then locks the device again and says what it did), and a
// second one ends qvrdd at once, as the signal always does.
#pragma once

#include <signal.h>

#include "session/cancel.hpp"

namespace qvr::tool {

class InterruptCancels {
 public:
  // From now until destruction, SIGINT and SIGTERM request `cancel`.
  explicit InterruptCancels(session::Cancellation& cancel);
  ~InterruptCancels();
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace qvr::tool
