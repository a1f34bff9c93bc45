// One TCP connection of a HART-IP server: one session, served on the event
// loop (never more than one of its handlers at a time) until the peer
// closes, the session ends, a deadline passes or the server stops.
//
// Two deadlines close it: the idle one (no session initiated within the
// initiate timeout; later, no message within the session's inactivity close
// time) and the message one (a message begun and not complete, or an answer
// not taken, within the message timeout).
#pragma once

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hartip/serving.hpp"

namespace qvr::hartip {

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
 public:
  // The socket's executor must be a strand of its own.
  TcpConnection(Serving& serving, asio::ip::tcp::socket socket);
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  void start();
  // From any thread: closes the connection on its own strand.
  void close();

 private:
  using Clock = std::chrono::steady_clock;

  void read();
  void onRead(const std::error_code& error, std::size_t size);
  void write();
  void watch();
  void onDeadline(const std::error_code& error);
  void shutDown(LogLevel level, std::string_view why);

  Serving& serving_;
  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  ServerSession session_;
  std::string peer_;
  Bytes pending_;  // a message not yet complete
  Bytes outgoing_;
  std::array<std::uint8_t, 4096> buffer_;
  bool endAfterWrite_ = false;
  bool closed_ = false;
  Clock::time_point idleDeadline_;
  Clock::time_point messageDeadline_ = Clock::time_point::max();
  Clock::time_point armed_ = Clock::time_point::max();  // when the timer fires next
};

}  // namespace qvr::hartip
