// Thin POSIX socket helpers for the client (and for tests that stand in for
// a server): an owned descriptor, name resolution, waiting with a deadline
// and whole-buffer sends; the server's self-pipe. Failures throw
// hartip::Error with the system's text.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hartip/endpoint.hpp"

namespace qvr::hartip::net {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { reset(); }

  int fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// A resolved address, as sendto and connect take it.
struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  std::uint16_t port() const;
};

std::vector<Address> resolve(const std::string& host, std::uint16_t port, Protocol protocol, bool passive);

// A socket bound to address:port (listening for TCP); port 0 picks a free one.
Socket bindServer(const std::string& address, std::uint16_t port, Protocol protocol);
// A socket connected to the endpoint (for UDP: its default peer).
Socket connectTo(const Endpoint& endpoint, Protocol protocol);
std::uint16_t localPort(const Socket& socket);

// Waits until fd is readable, the wake descriptor is readable or the
// deadline passes. Returns true only for fd readable.
enum class Ready { Data, Woken, TimedOut };
Ready waitReadable(int fd, int wakeFd, Clock::time_point deadline);

// Sends every byte (MSG_NOSIGNAL); false when the peer is gone.
bool sendAll(int fd, std::span<const std::uint8_t> bytes);
bool sendTo(int fd, std::span<const std::uint8_t> bytes, const Address& to);

// A self-pipe: once signalled it stays readable, so that every waiter sees
// it. signal() is async-signal-safe.
class WakePipe {
 public:
  WakePipe();
  int readFd() const { return read_.fd(); }
  void signal() const noexcept;

 private:
  Socket read_, write_;
};

}  // namespace qvr::hartip::net
