#include "hartip/tcp_connection.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/write.hpp>

namespace qvr::hartip {
namespace {

std::string milliseconds(std::chrono::milliseconds ms) { return std::to_string(ms.count()) + " ms"; }

std::string text(const asio::ip::tcp::socket& socket) {
  std::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error) return "?";
  const auto address = peer.address();
  return (address.is_v6() ? "[" + address.to_string() + "]" : address.to_string()) + ":" + std::to_string(peer.port());
}

}  // namespace

TcpConnection::TcpConnection(Serving& serving, asio::ip::tcp::socket socket)
    : serving_(serving),
      socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      session_(serving.context),
      peer_(text(socket_)),
      idleDeadline_(Clock::now() + serving.options.sessionInitiateTimeout) {
  ++serving_.connections;
  std::error_code ignored;
  socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

TcpConnection::~TcpConnection() {
  --serving_.connections;
  std::lock_guard lock(serving_.openMutex);
  serving_.open.erase(this);
}

void TcpConnection::start() {
  serving_.log.info("connection from " + peer_);
  watch();
  read();
}

void TcpConnection::close() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] { self->shutDown(LogLevel::Debug, "server stops"); });
}

void TcpConnection::read() {
  socket_.async_read_some(
      asio::buffer(buffer_),
      [self = shared_from_this()](const std::error_code& error, std::size_t size) { self->onRead(error, size); });
}

void TcpConnection::onRead(const std::error_code& error, std::size_t size) {
  if (closed_) return;
  if (error) {
    if (error == asio::error::eof)
      shutDown(LogLevel::Info, pending_.empty() ? "closed by the peer" : "closed by the peer within a message");
    else
      shutDown(LogLevel::Info, "receiving failed: " + error.message());
    return;
  }
  const auto now = Clock::now();
  const bool began = pending_.empty();
  pending_.insert(pending_.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(size));

  // Every complete message in order; what remains is shorter than the byte
  // count already checked, so the buffer stays bounded.
  bool completed = false;
  while (const auto header = decodeHeader(pending_)) {
    if (checkByteCount(*header) != FramingFault::None) {
      if (const auto nak = answerFramingFault(pending_)) outgoing_.insert(outgoing_.end(), nak->begin(), nak->end());
      serving_.log.warning("connection from " + peer_ + ": byte count " + std::to_string(header->byteCount) +
                           " out of range; the stream cannot be resynchronised");
      pending_.clear();
      endAfterWrite_ = true;
      break;
    }
    if (pending_.size() < header->byteCount) break;
    const auto body = std::span<const std::uint8_t>(pending_).subspan(kHeaderSize, header->byteCount - kHeaderSize);
    const bool established = session_.established();
    const auto outcome = session_.handle(*header, body);
    pending_.erase(pending_.begin(), pending_.begin() + header->byteCount);
    completed = true;
    if (session_.established()) {
      idleDeadline_ = now + session_.inactivityCloseTime();
      if (!established) serving_.log.info("session initiated by " + peer_);
    }
    if (outcome.reply) outgoing_.insert(outgoing_.end(), outcome.reply->begin(), outcome.reply->end());
    if (outcome.end) {
      endAfterWrite_ = true;
      break;
    }
  }
  // A message begun now has the message timeout to complete; one still
  // incomplete keeps the deadline it had.
  if (pending_.empty() || endAfterWrite_)
    messageDeadline_ = Clock::time_point::max();
  else if (began || completed)
    messageDeadline_ = now + serving_.options.messageTimeout;

  if (!outgoing_.empty()) return write();
  if (endAfterWrite_) return shutDown(LogLevel::Info, "session ended");
  watch();
  read();
}

void TcpConnection::write() {
  // Nothing is read while an answer is on its way: a peer that does not
  // take its answers sends no more requests, and the deadline closes it.
  messageDeadline_ = Clock::now() + serving_.options.messageTimeout;
  watch();
  asio::async_write(
      socket_, asio::buffer(outgoing_), [self = shared_from_this()](const std::error_code& error, std::size_t) {
        if (self->closed_) return;
        self->outgoing_.clear();
        if (error) return self->shutDown(LogLevel::Info, "sending failed: " + error.message());
        if (self->endAfterWrite_) return self->shutDown(LogLevel::Info, "session ended");
        self->messageDeadline_ =
            self->pending_.empty() ? Clock::time_point::max() : Clock::now() + self->serving_.options.messageTimeout;
        self->read();
      });
}

// One timer for both deadlines. A deadline that moves later leaves the
// timer as it is (it fires early and waits again); one that moves earlier
// re-arms it.
void TcpConnection::watch() {
  const auto due = std::min(idleDeadline_, messageDeadline_);
  if (due >= armed_) return;
  armed_ = due;
  timer_.expires_at(due);
  timer_.async_wait([self = shared_from_this()](const std::error_code& error) { self->onDeadline(error); });
}

void TcpConnection::onDeadline(const std::error_code& error) {
  if (error == asio::error::operation_aborted || closed_) return;
  armed_ = Clock::time_point::max();
  const auto now = Clock::now();
  if (now >= messageDeadline_)
    return shutDown(LogLevel::Warning,
                    "a message or its answer took longer than " + milliseconds(serving_.options.messageTimeout));
  if (now >= idleDeadline_) {
    if (!session_.established())
      return shutDown(LogLevel::Warning,
                      "no session initiated within " + milliseconds(serving_.options.sessionInitiateTimeout));
    return shutDown(LogLevel::Info, "session inactive for " + milliseconds(session_.inactivityCloseTime()));
  }
  watch();
}

void TcpConnection::shutDown(LogLevel level, std::string_view why) {
  if (closed_) return;
  closed_ = true;
  serving_.log.log(level, "connection from " + peer_ + " closed: " + std::string(why));
  std::error_code ignored;
  timer_.cancel();
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace qvr::hartip
