#include "qvrdd/interrupt.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace qvr::tool {
namespace {

// What the handler reaches: a signal handler takes no arguments.
std::atomic<session::Cancellation*> gCancel{nullptr};
static_assert(std::atomic<session::Cancellation*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler's loads and stores must be lock-free");

constexpr char kStopping[] = "\nqvrdd: stopping after the current exchange; interrupt again to quit at once\n";

// Only async-signal-safe work here: an atomic load and store, write. The
// handler is reset on delivery (SA_RESETHAND), so a second signal quits.
extern "C" void requestCancel(int) {
  const int saved = errno;
  if (session::Cancellation* cancel = gCancel.load()) cancel->request();
  [[maybe_unused]] const auto written = ::write(2, kStopping, sizeof kStopping - 1);
  errno = saved;
}

}  // namespace

InterruptCancels::InterruptCancels(session::Cancellation& cancel) {
  gCancel.store(&cancel);
  struct sigaction action {};
  action.sa_handler = requestCancel;
  action.sa_flags = SA_RESETHAND;
  ::sigemptyset(&action.sa_mask);
  // A signal ignored when qvrdd started (SIGINT in a shell's background
  // job, nohup) stays ignored.
  for (auto [signal, previous] : {std::pair{SIGINT, &previousInt_}, std::pair{SIGTERM, &previousTerm_}}) {
    ::sigaction(signal, nullptr, previous);
    if (previous->sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
  }
}

InterruptCancels::~InterruptCancels() {
  ::sigaction(SIGINT, &previousInt_, nullptr);
  ::sigaction(SIGTERM, &previousTerm_, nullptr);
  gCancel.store(nullptr);
}

}  // namespace qvr::tool
