#include "hartip/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qvr::hartip::net {
namespace {

std::string systemText(int error) { return std::strerror(error); }

int socketType(Protocol protocol) { return protocol == Protocol::Tcp ? SOCK_STREAM : SOCK_DGRAM; }

// Poll wants milliseconds; round up so that a deadline is never missed by
// waking a little early and spinning.
int pollTimeout(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1'000'000));
}

}  // namespace

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Socket::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint16_t Address::port() const {
  if (storage.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

std::vector<Address> resolve(const std::string& host, std::uint16_t port, Protocol protocol, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = socketType(protocol);
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    throw Error("cannot resolve '" + host + "': " + ::gai_strerror(rc));
  std::vector<Address> out;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    out.push_back(address);
  }
  ::freeaddrinfo(found);
  if (out.empty()) throw Error("cannot resolve '" + host + "': no usable address");
  return out;
}

Socket bindServer(const std::string& address, std::uint16_t port, Protocol protocol) {
  std::string lastError = "no address";
  for (const auto& a : resolve(address, port, protocol, true)) {
    Socket s(::socket(a.storage.ss_family, socketType(protocol) | SOCK_CLOEXEC, 0));
    if (!s) {
      lastError = systemText(errno);
      continue;
    }
    const int on = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(s.fd(), a.get(), a.length) != 0 || (protocol == Protocol::Tcp && ::listen(s.fd(), SOMAXCONN) != 0)) {
      lastError = systemText(errno);
      continue;
    }
    return s;
  }
  throw Error("cannot listen for HART-IP over " + std::string(name(protocol)) + " on " + address + ":" +
              std::to_string(port) + ": " + lastError);
}

Socket connectTo(const Endpoint& endpoint, Protocol protocol) {
  std::string lastError = "no address";
  for (const auto& a : resolve(endpoint.host, endpoint.port, protocol, false)) {
    Socket s(::socket(a.storage.ss_family, socketType(protocol) | SOCK_CLOEXEC, 0));
    if (!s) {
      lastError = systemText(errno);
      continue;
    }
    int rc;
    do rc = ::connect(s.fd(), a.get(), a.length);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      lastError = systemText(errno);
      continue;
    }
    if (protocol == Protocol::Tcp) {
      const int on = 1;
      ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return s;
  }
  throw Error("cannot connect to " + toString(endpoint) + " over " + std::string(name(protocol)) + ": " + lastError);
}

std::uint16_t localPort(const Socket& socket) {
  Address a;
  a.length = sizeof a.storage;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&a.storage), &a.length) != 0)
    throw Error("cannot read the bound port: " + systemText(errno));
  return a.port();
}

Ready waitReadable(int fd, int wakeFd, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int rc = ::poll(fds, wakeFd >= 0 ? 2 : 1, pollTimeout(deadline));
    if (rc < 0) {
      if (errno == EINTR) continue;
      throw Error("waiting for HART-IP data failed: " + systemText(errno));
    }
    if (wakeFd >= 0 && (fds[1].revents & POLLIN)) return Ready::Woken;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) return Ready::Data;
    if (rc == 0 && Clock::now() >= deadline) return Ready::TimedOut;
  }
}

bool sendAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool sendTo(int fd, std::span<const std::uint8_t> bytes, const Address& to) {
  for (;;) {
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, to.get(), to.length);
    if (n >= 0) return static_cast<std::size_t>(n) == bytes.size();
    if (errno != EINTR) return false;
  }
}

WakePipe::WakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw Error("cannot create a wake-up pipe: " + systemText(errno));
  read_ = Socket(fds[0]);
  write_ = Socket(fds[1]);
}

void WakePipe::signal() const noexcept {
  const char byte = 1;
  // A full pipe is already readable; nothing more to do then.
  [[maybe_unused]] const ssize_t n = ::write(write_.fd(), &byte, 1);
}

}  // namespace qvr::hartip::net
