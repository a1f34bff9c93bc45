// The UDP side of a HART-IP server: one socket, the sessions told apart by
// the peer's address and port, served on one strand of the event loop. A
// peer is remembered only while its session is established, and forgotten
// when it stays silent for longer than its inactivity close time.
#pragma once

#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "hartip/serving.hpp"

namespace qvr::hartip {

class UdpServer {
 public:
  // The socket is bound; its executor must be a strand of its own.
  UdpServer(Serving& serving, asio::ip::udp::socket socket);

  void start();
  // From any thread: closes the socket and forgets every peer, on the strand.
  void close();

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    std::unique_ptr<ServerSession> session;
    Clock::time_point deadline;
  };

  void receive();
  void onReceived(std::size_t size);
  void forgetSilentPeers();
  void send(std::span<const std::uint8_t> bytes);

  Serving& serving_;
  asio::ip::udp::socket socket_;
  asio::steady_timer timer_;
  std::map<asio::ip::udp::endpoint, Peer> peers_;
  asio::ip::udp::endpoint from_;
  // Larger than any datagram, so that none arrives cut.
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
  bool closed_ = false;
};

}  // namespace qvr::hartip
