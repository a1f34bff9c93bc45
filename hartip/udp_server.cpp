#include "hartip/udp_server.hpp"

#include <algorithm>
#include <asio/post.hpp>

namespace qvr::hartip {

UdpServer::UdpServer(Serving& serving, asio::ip::udp::socket socket)
    : serving_(serving), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

void UdpServer::start() { receive(); }

void UdpServer::close() {
  asio::post(socket_.get_executor(), [this] {
    closed_ = true;
    std::error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
    peers_.clear();
  });
}

void UdpServer::receive() {
  socket_.async_receive_from(asio::buffer(buffer_), from_, [this](const std::error_code& error, std::size_t size) {
    if (closed_) return;
    if (error) {
      // An ICMP error for an earlier answer, or a datagram that could not
      // be taken: the socket serves on.
      if (error != asio::error::operation_aborted) serving_.log.debug("UDP receive: " + error.message());
    } else {
      onReceived(size);
    }
    receive();
  });
}

void UdpServer::onReceived(std::size_t size) {
  const auto message = std::span<const std::uint8_t>(buffer_).first(size);
  if (checkFraming(message) != FramingFault::None) {
    if (const auto nak = answerFramingFault(message)) send(*nak);
    return;
  }
  const auto header = *decodeHeader(message);
  auto found = peers_.find(from_);
  const bool known = found != peers_.end();
  Peer fresh{known ? nullptr : std::make_unique<ServerSession>(serving_.context), {}};
  Peer& peer = known ? found->second : fresh;
  const auto outcome = peer.session->handle(header, message.subspan(kHeaderSize));
  if (outcome.reply) send(*outcome.reply);
  const bool keep = !outcome.end && peer.session->established();
  peer.deadline = Clock::now() + peer.session->inactivityCloseTime();
  if (known && !keep) {
    peers_.erase(found);
  } else if (!known && keep) {
    serving_.log.info("UDP session initiated by " + from_.address().to_string() + ":" + std::to_string(from_.port()));
    peers_.emplace(from_, std::move(fresh));
  }
  forgetSilentPeers();
}

// Forgets the peers whose time is up and sets the timer for the next one.
void UdpServer::forgetSilentPeers() {
  const auto now = Clock::now();
  auto next = Clock::time_point::max();
  std::erase_if(peers_, [&](const auto& entry) {
    if (entry.second.deadline <= now) return true;
    next = std::min(next, entry.second.deadline);
    return false;
  });
  if (next == Clock::time_point::max()) return;
  if (timer_.expiry() > now && timer_.expiry() <= next) return;  // already due in time
  timer_.expires_at(next);
  timer_.async_wait([this](const std::error_code& error) {
    if (!error && !closed_) forgetSilentPeers();
  });
}

void UdpServer::send(std::span<const std::uint8_t> bytes) {
  std::error_code ignored;  // a peer that cannot be reached is not the server's fault
  socket_.send_to(asio::buffer(bytes.data(), bytes.size()), from_, 0, ignored);
}

}  // namespace qvr::hartip
