#include "hartip/client.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hartip/no_answer.hpp"

namespace qvr::hartip {
namespace {

using net::Clock;

// A session close is a courtesy: do not let a silent server hold the
// destructor longer than this.
constexpr std::chrono::milliseconds kCloseWait{500};

std::string milliseconds(std::chrono::milliseconds ms) { return std::to_string(ms.count()) + " ms"; }

}  // namespace

ClientTransport::ClientTransport(Endpoint endpoint, ClientOptions options)
    : endpoint_(std::move(endpoint)), options_(options) {
  std::lock_guard lock(ioMutex_);
  socket_ = net::connectTo(endpoint_, options_.protocol);
  const SessionParameters asked{static_cast<std::uint8_t>(options_.masterType), options_.inactivityCloseTime};
  const auto request = sendRequest(MessageId::SessionInitiate, encodeSessionParameters(asked));
  const auto reply =
      checkedReply(request, awaitReply(request, Clock::now() + options_.replyTimeout), "session initiate");
  const auto granted = decodeSessionParameters(reply.body);
  granted_ = granted ? granted->inactivityCloseTime : asked.inactivityCloseTime;
  if (options_.keepAlive && granted_.count() > 0)
    keepAliveThread_ = std::jthread([this](std::stop_token stop) { keepAliveLoop(stop); });
}

ClientTransport::~ClientTransport() { close(); }

std::optional<hart::Bytes> ClientTransport::exchange(std::span<const std::uint8_t> request) {
  std::lock_guard lock(ioMutex_);
  const auto header = sendRequest(MessageId::TokenPassingPdu, request);
  auto reply = awaitReply(header, Clock::now() + options_.replyTimeout);
  if (!reply) return std::nullopt;
  auto frame = checkedReply(header, std::move(reply), "token-passing PDU").body;
  // The device said at once that nothing answers at that address.
  if (isNoAnswerReply(request, frame)) return std::nullopt;
  return frame;
}

void ClientTransport::keepAlive() {
  std::lock_guard lock(ioMutex_);
  const auto header = sendRequest(MessageId::KeepAlive, {});
  checkedReply(header, awaitReply(header, Clock::now() + options_.replyTimeout), "keep alive");
}

void ClientTransport::close() noexcept {
  keepAliveThread_.request_stop();
  if (keepAliveThread_.joinable()) keepAliveThread_.join();
  std::lock_guard lock(ioMutex_);
  closeLocked();
}

bool ClientTransport::isOpen() const {
  std::lock_guard lock(ioMutex_);
  return static_cast<bool>(socket_);
}

std::uint16_t ClientTransport::nextSequenceNumber() const {
  std::lock_guard lock(ioMutex_);
  return sequence_;
}

void ClientTransport::closeLocked() noexcept {
  if (!socket_) return;
  try {
    const auto header = sendRequest(MessageId::SessionClose, {});
    awaitReply(header, Clock::now() + std::min(options_.replyTimeout, kCloseWait));
  } catch (const std::exception&) {
    // The session is over either way.
  }
  socket_.reset();
  pending_.clear();
}

void ClientTransport::fail(const std::string& text) {
  // After a violation nothing more from this peer can be trusted.
  socket_.reset();
  pending_.clear();
  throw Error(text);
}

Header ClientTransport::sendRequest(MessageId id, std::span<const std::uint8_t> body) {
  if (!socket_) throw Error("the HART-IP session with " + toString(endpoint_) + " is closed");
  const auto bytes = encodeMessage(MessageType::Request, id, status::kSuccess, sequence_++, body);
  if (!net::sendAll(socket_.fd(), bytes)) fail("cannot send to " + toString(endpoint_) + ": " + std::strerror(errno));
  lastActivity_ = Clock::now();
  return *decodeHeader(bytes);
}

std::optional<ClientTransport::Reply> ClientTransport::awaitReply(const Header& request, Clock::time_point deadline) {
  for (;;) {
    auto message = receiveMessage(deadline);
    if (!message) return std::nullopt;
    const auto header = *decodeHeader(*message);
    if (header.version != kVersion)
      fail("HART-IP server " + toString(endpoint_) + " answered in version " + std::to_string(header.version) +
           "; this client speaks version " + std::to_string(kVersion));
    // Publications are not answers; a late answer to an earlier request
    // belongs to a request that has already been given up.
    if (!header.is(MessageType::Response) && !header.is(MessageType::Error) && !header.is(MessageType::Nak)) continue;
    if (header.sequenceNumber != request.sequenceNumber) continue;
    if (header.messageId != request.messageId)
      fail("HART-IP server " + toString(endpoint_) + " answered the " + std::string(messageName(request.messageId)) +
           " with sequence number " + std::to_string(request.sequenceNumber) + " by a " +
           std::string(messageName(header.messageId)) + " message");
    message->erase(message->begin(), message->begin() + kHeaderSize);
    return Reply{header, std::move(*message)};
  }
}

ClientTransport::Reply ClientTransport::checkedReply(const Header& request, std::optional<Reply> reply,
                                                     std::string_view what) {
  const std::string server = "HART-IP server " + toString(endpoint_);
  if (!reply)
    fail("no answer to the " + std::string(what) + " from " + toString(endpoint_) + " within " +
         milliseconds(options_.replyTimeout));
  const auto& h = reply->header;
  if (h.is(MessageType::Error)) {
    const std::string reason =
        reply->body.empty() ? "no error code" : std::string(describe(static_cast<ErrorCode>(reply->body[0])));
    fail(server + " answered the " + std::string(what) + " with an error: " + reason);
  }
  if (h.is(MessageType::Nak))
    fail(server + " rejected the " + std::string(what) + ": " + describeStatus(h.messageId, h.status));
  const bool warningOnly = request.is(MessageId::SessionInitiate) && h.status == status::kSetToNearestValue;
  if (h.status != status::kSuccess && !warningOnly)
    fail(server + " refused the " + std::string(what) + ": " + describeStatus(h.messageId, h.status));
  return std::move(*reply);
}

std::optional<hart::Bytes> ClientTransport::receiveMessage(Clock::time_point deadline) {
  const int fd = socket_.fd();
  if (options_.protocol == Protocol::Udp) {
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
      if (net::waitReadable(fd, -1, deadline) != net::Ready::Data) return std::nullopt;
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        fail("no HART-IP server answers at " + toString(endpoint_) + " over UDP: " + std::strerror(errno));
      }
      const auto received = static_cast<std::size_t>(n);
      const auto message = std::span<const std::uint8_t>(buffer).first(std::min(received, buffer.size()));
      const auto header = decodeHeader(message);
      const auto fault = received > buffer.size() ? FramingFault::ByteCountBelowReceived : checkFraming(message);
      if (fault != FramingFault::None)
        fail(describe(fault, received, header ? &*header : nullptr) + " from " + toString(endpoint_));
      return hart::Bytes(message.begin(), message.end());
    }
  }

  std::uint8_t buffer[4096];
  for (;;) {
    if (const auto header = decodeHeader(pending_)) {
      if (const auto fault = checkByteCount(*header); fault != FramingFault::None)
        fail(describe(fault, pending_.size(), &*header) + " from " + toString(endpoint_));
      if (pending_.size() >= header->byteCount) {
        hart::Bytes message(pending_.begin(), pending_.begin() + header->byteCount);
        pending_.erase(pending_.begin(), pending_.begin() + header->byteCount);
        return message;
      }
    }
    if (net::waitReadable(fd, -1, deadline) != net::Ready::Data) return std::nullopt;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) {
      const bool midMessage = !pending_.empty();
      fail("HART-IP server " + toString(endpoint_) + " closed the connection" +
           (midMessage ? " in the middle of a message (" + std::to_string(pending_.size()) + " bytes received)"
                       : std::string()));
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      fail("receiving from " + toString(endpoint_) + " failed: " + std::strerror(errno));
    }
    pending_.insert(pending_.end(), buffer, buffer + n);
  }
}

void ClientTransport::keepAliveLoop(std::stop_token stop) {
  const auto interval = std::max(granted_ / 2, std::chrono::milliseconds(1));
  while (!stop.stop_requested()) {
    Clock::time_point due;
    {
      std::lock_guard lock(ioMutex_);
      if (!socket_) return;
      due = lastActivity_ + interval;
      if (Clock::now() >= due) {
        try {
          const auto header = sendRequest(MessageId::KeepAlive, {});
          checkedReply(header, awaitReply(header, Clock::now() + options_.replyTimeout), "keep alive");
        } catch (const std::exception&) {
          return;  // the next exchange reports the broken session
        }
        continue;
      }
    }
    std::unique_lock lock(idleMutex_);
    idle_.wait_until(lock, stop, due, [] { return false; });
  }
}

}  // namespace qvr::hartip
