// The server's side of one HART-IP session, apart from how its messages
// travel: the same for a TCP connection and for a UDP peer.
//
// Before a session is initiated only a session initiate request is taken;
// the other requests are answered with an Error message (session closed).
// A token-passing PDU goes to the slave as it is, and the slave's reply
// comes back in the response with the request's sequence number. When the
// slave stays silent the request gets no answer, unless the slave is an
// AddressedSlave that says the request is for another device: then the
// response carries the no-answer reply. Messages that are not requests are
// dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>

#include "hart/transport.hpp"
#include "hartip/log.hpp"
#include "hartip/message.hpp"

namespace qvr::hartip {

inline constexpr std::chrono::milliseconds kShortestInactivityCloseTime{1};

// Counts the sessions of one server against its limit; thread-safe.
class SessionSlots {
 public:
  explicit SessionSlots(std::size_t limit) : limit_(limit) {}
  bool acquire();
  void release();
  std::size_t inUse() const;

 private:
  mutable std::mutex mutex_;
  std::size_t limit_;
  std::size_t used_ = 0;
};

// What every session of a server shares.
struct SessionContext {
  hart::Slave& slave;
  std::mutex& slaveMutex;  // the slave answers one request at a time
  SessionSlots& slots;
  std::chrono::milliseconds inactivityBound;        // the longest inactivity close time granted
  const hart::AddressedSlave* addressed = nullptr;  // the slave, when it knows its addresses
  Logger* log = nullptr;                            // where a refused session is told
};

class ServerSession {
 public:
  explicit ServerSession(SessionContext& context) : context_(context) {}
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  struct Outcome {
    std::optional<Bytes> reply;
    bool end = false;  // the session is over: close the connection or forget the peer
  };
  // A message whose framing has been checked: body is exactly the bytes
  // after the header that the byte count covers.
  Outcome handle(const Header& header, std::span<const std::uint8_t> body);

  bool established() const { return established_; }
  // How long the session may stay silent before the server ends it: the
  // time granted at initiation, before that the server's bound.
  std::chrono::milliseconds inactivityCloseTime() const;

 private:
  Outcome initiate(const Header& header, std::span<const std::uint8_t> body);
  Outcome passToSlave(const Header& header, std::span<const std::uint8_t> body);

  SessionContext& context_;
  bool established_ = false;
  SessionParameters parameters_;
};

// The NAK for a received message whose framing is wrong, echoing its
// message id and sequence number; nothing when not even a header arrived.
std::optional<Bytes> answerFramingFault(std::span<const std::uint8_t> received);

}  // namespace qvr::hartip
