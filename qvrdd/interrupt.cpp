#include "qvrdd/interrupt.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace qvr::tool {
namespace {

// What the handler reaches: a signal handler takes no arguments.
std::atomic<session::Cancellation*> gCancel{nullptr};
struct sigaction gPreviousInt {};
struct sigaction gPreviousTerm {};

constexpr char kStopping[] = "\nqvrdd: stopping after the current exchange; interrupt again to quit at once\n";

extern "C" void requestCancel(int signal) {
  // Only async-signal-safe calls here: an atomic store, write, sigaction.
  if (session::Cancellation* cancel = gCancel.load()) cancel->request();
  [[maybe_unused]] const auto written = ::write(2, kStopping, sizeof kStopping - 1);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "the handler's store must be lock-free");

InterruptCancels::InterruptCancels(session::Cancellation& cancel) {
  gCancel.store(&cancel);
  struct sigaction action {};
  action.sa_handler = requestCancel;
  ::sigemptyset(&action.sa_mask);
  // A signal ignored when qvrdd started (SIGINT in a shell's background
  // job, nohup) stays ignored.
  for (auto [signal, previous] : {std::pair{SIGINT, &gPreviousInt}, std::pair{SIGTERM, &gPreviousTerm}}) {
    ::sigaction(signal, nullptr, previous);
    if (previous->sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
  }
}

InterruptCancels::~InterruptCancels() {
  ::sigaction(SIGINT, &gPreviousInt, nullptr);
  ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
  gCancel.store(nullptr);
}

}  // namespace qvr::tool
