// The host's side of HART-IP: a hart::Transport that carries each request
// frame in a token-passing PDU message of one session.
//
// The constructor connects and initiates the session; the destructor closes
// it. Requests go out with increasing sequence numbers, and only the
// response with the request's own sequence number is taken (a late answer
// to an earlier request is skipped). An answer that does not come within
// the reply timeout gives no reply, and so does the no-answer reply of a
// HART-IP device (hartip/no_answer.hpp), without the wait. Between
// requests a background thread sends keep-alives, so that an idle host
// keeps its session.
//
// Protocol violations (a byte count that disagrees with what arrived, a
// foreign version, a response to another message, an Error or NAK message,
// an error status) and a lost connection throw hartip::Error.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "hart/transport.hpp"
#include "hartip/endpoint.hpp"
#include "hartip/message.hpp"
#include "hartip/socket.hpp"

namespace qvr::hartip {

struct ClientOptions {
  Protocol protocol = Protocol::Tcp;
  MasterType masterType = MasterType::Primary;
  // Asked for at session initiate; the server may grant less.
  std::chrono::milliseconds inactivityCloseTime{std::chrono::minutes(1)};
  // How long to wait for any answer.
  std::chrono::milliseconds replyTimeout{std::chrono::seconds(2)};
  // Send keep-alives in the background when the session has been idle for
  // half the granted inactivity close time.
  bool keepAlive = true;
};

class ClientTransport final : public hart::Transport {
 public:
  // Connects and initiates the session; throws hartip::Error when that
  // fails (no server, no answer, a refused session, a protocol violation).
  ClientTransport(Endpoint endpoint, ClientOptions options = {});
  ~ClientTransport() override;  // closes the session; never throws
  ClientTransport(const ClientTransport&) = delete;
  ClientTransport& operator=(const ClientTransport&) = delete;

  // One request frame out, its reply frame back; nothing when no answer
  // came within the reply timeout or the device answered that nothing
  // answers at the request's address.
  std::optional<hart::Bytes> exchange(std::span<const std::uint8_t> request) override;
  // Sends a keep-alive and waits for its response.
  void keepAlive();
  // Sends the session close and drops the connection; idempotent.
  void close() noexcept;

  bool isOpen() const;
  const Endpoint& endpoint() const { return endpoint_; }
  // What the server granted at session initiate.
  std::chrono::milliseconds inactivityCloseTime() const { return granted_; }
  // The sequence number the next request will carry.
  std::uint16_t nextSequenceNumber() const;

 private:
  struct Reply {
    Header header;
    hart::Bytes body;
  };
  // Under ioMutex_.
  Header sendRequest(MessageId id, std::span<const std::uint8_t> body);
  std::optional<Reply> awaitReply(const Header& request, net::Clock::time_point deadline);
  std::optional<hart::Bytes> receiveMessage(net::Clock::time_point deadline);
  Reply checkedReply(const Header& request, std::optional<Reply> reply, std::string_view what);
  void keepAliveLoop(std::stop_token stop);
  void closeLocked() noexcept;
  [[noreturn]] void fail(const std::string& text);

  Endpoint endpoint_;
  ClientOptions options_;
  std::chrono::milliseconds granted_{0};

  mutable std::mutex ioMutex_;
  net::Socket socket_;
  hart::Bytes pending_;  // TCP: bytes of a message not yet complete
  std::uint16_t sequence_ = 1;
  net::Clock::time_point lastActivity_;

  std::mutex idleMutex_;
  std::condition_variable_any idle_;
  std::jthread keepAliveThread_;
};

}  // namespace qvr::hartip
