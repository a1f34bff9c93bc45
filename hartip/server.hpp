// A HART-IP server in front of one hart::Slave.
//
// Behind it stands a HART-IP device when the slave is an AddressedSlave
// (hartip/device.hpp): a request for another device is then answered with
// the no-answer reply instead of silence.
//
// start() binds (loopback unless told otherwise) and serves in the
// background, on one event loop run by a small fixed number of threads
// however many peers there are. Over TCP every connection is a session of
// its own; over UDP the sessions are told apart by the peer's address and
// port. Each session answers on the sequence numbers of its own requests,
// and a session silent for longer than its inactivity close time is ended.
// The slave is called for one request at a time, whichever session it comes
// from.
//
// Nothing a peer does exhausts the server: the connections and the sessions
// are capped (a connection over the cap is closed at once, a session
// initiate over the cap is answered "all available sessions in use"), a
// connection that has not initiated a session within the initiate timeout
// is closed, and so is one that takes longer than the message timeout to
// complete a message it began or to take an answer.
//
// Received messages are checked before any field is used: a byte count that
// disagrees with what arrived is answered with a NAK (and, over TCP, the
// connection is closed, since the stream cannot be resynchronised); a
// datagram shorter than a header is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hart/transport.hpp"
#include "hartip/endpoint.hpp"
#include "hartip/log.hpp"
#include "hartip/message.hpp"

namespace qvr::hartip {

struct ServerOptions {
  std::string listenAddress = "127.0.0.1";
  std::uint16_t port = kDefaultPort;  // 0: a free port, see Server::port()
  Protocol protocol = Protocol::Tcp;
  // The longest inactivity close time granted; a session initiate asking
  // for more gets this with the "set to nearest possible value" warning.
  std::chrono::milliseconds inactivityCloseTimeBound{std::chrono::minutes(10)};
  // Sessions established at once, TCP and UDP.
  std::size_t maxSessions = 16;
  // TCP connections open at once, with a session or still without one.
  std::size_t maxConnections = 32;
  // A TCP connection that has not initiated a session within this is closed.
  std::chrono::milliseconds sessionInitiateTimeout{std::chrono::seconds(5)};
  // A TCP connection is closed when a message it began is not complete
  // within this, or an answer is not taken within this.
  std::chrono::milliseconds messageTimeout{std::chrono::seconds(5)};
  // Threads that run the event loop (at least one).
  std::size_t threads = 2;
  // Where the server says what it does; nothing: warnings and errors on
  // standard error. Must outlive the server.
  Logger* logger = nullptr;
};

class Server {
 public:
  Server(hart::Slave& slave, ServerOptions options);
  Server(hart::AddressedSlave& device, ServerOptions options);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts serving on a background thread. Throws hartip::Error
  // when the address cannot be bound, std::logic_error when already started.
  void start();
  // The bound port (the one chosen when the options said 0); valid after start().
  std::uint16_t port() const { return port_; }
  const ServerOptions& options() const { return options_; }
  // Sessions currently established.
  std::size_t sessionCount() const;
  // TCP connections currently open.
  std::size_t connectionCount() const;

  // Asks serving to end: the listener and every connection close. Async-
  // signal-safe: it only sets a flag and writes a byte to a pipe, so a
  // SIGINT handler may call it.
  void requestStop() noexcept;
  bool stopRequested() const noexcept { return stopRequested_.load(); }
  // Waits until serving has ended (after requestStop(), from any cause).
  void wait();
  // requestStop() and wait(); idempotent.
  void stop();

 private:
  struct State;

  hart::Slave& slave_;
  ServerOptions options_;
  std::uint16_t port_ = 0;
  bool started_ = false;
  std::atomic<bool> stopRequested_{false};
  std::unique_ptr<State> state_;
  std::vector<std::thread> threads_;
  std::mutex waitMutex_;
};

}  // namespace qvr::hartip
