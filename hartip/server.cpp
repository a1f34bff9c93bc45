#include "hartip/server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <list>
#include <map>
#include <stdexcept>
#include <vector>

#include "hartip/session.hpp"
#include "hartip/socket.hpp"

namespace qvr::hartip {
namespace {

using net::Clock;

// A peer that stops reading must not hold a serving thread (and so stop())
// for longer than this.
constexpr timeval kSendTimeout{2, 0};

// One TCP connection: one session, until the peer closes, the session ends,
// it stays silent too long or the server stops.
void serveConnection(int fd, int wakeFd, SessionContext& context) {
  ServerSession session(context);
  Bytes pending;
  std::array<std::uint8_t, 4096> buffer;
  auto lastActivity = Clock::now();
  for (;;) {
    if (net::waitReadable(fd, wakeFd, lastActivity + session.inactivityCloseTime()) != net::Ready::Data) return;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n == 0) return;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    lastActivity = Clock::now();
    pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);

    // Every complete message in order; what remains is shorter than the
    // byte count already checked, so the buffer stays bounded.
    while (const auto header = decodeHeader(pending)) {
      if (checkByteCount(*header) != FramingFault::None) {
        if (const auto nak = answerFramingFault(pending)) net::sendAll(fd, *nak);
        return;
      }
      if (pending.size() < header->byteCount) break;
      const auto body = std::span<const std::uint8_t>(pending).subspan(kHeaderSize, header->byteCount - kHeaderSize);
      const auto outcome = session.handle(*header, body);
      pending.erase(pending.begin(), pending.begin() + header->byteCount);
      if (outcome.reply && !net::sendAll(fd, *outcome.reply)) return;
      if (outcome.end) return;
    }
  }
}

}  // namespace

struct Server::State {
  State(hart::Slave& slave, const AddressedSlave* addressed, const ServerOptions& options)
      : slots(options.maxSessions), context{slave, slaveMutex, slots, options.inactivityCloseTimeBound, addressed} {}

  net::WakePipe wake;
  std::mutex slaveMutex;
  SessionSlots slots;
  SessionContext context;
  net::Socket listener;
};

Server::Server(hart::Slave& slave, ServerOptions options)
    : slave_(slave), options_(std::move(options)), state_(std::make_unique<State>(slave_, nullptr, options_)) {}

Server::Server(AddressedSlave& device, ServerOptions options)
    : slave_(device), options_(std::move(options)), state_(std::make_unique<State>(slave_, &device, options_)) {}

Server::~Server() { stop(); }

void Server::start() {
  if (started_) throw std::logic_error("the HART-IP server is already started");
  state_->listener = net::bindServer(options_.listenAddress, options_.port, options_.protocol);
  port_ = net::localPort(state_->listener);
  thread_ = std::thread([this] {
    try {
      if (options_.protocol == Protocol::Tcp)
        serveTcp();
      else
        serveUdp();
    } catch (const std::exception&) {
      // Serving ends; wait() returns and the owner sees the server gone.
    }
    // From now on connections are refused and datagrams bounce, rather
    // than wait for a server that no longer reads them.
    state_->listener.reset();
  });
  started_ = true;
}

std::size_t Server::sessionCount() const { return state_->slots.inUse(); }

void Server::requestStop() noexcept {
  stopRequested_.store(true);
  state_->wake.signal();
}

void Server::wait() {
  std::lock_guard lock(waitMutex_);
  if (thread_.joinable()) thread_.join();
}

void Server::stop() {
  requestStop();
  wait();
}

void Server::serveTcp() {
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<std::unique_ptr<Connection>> connections;
  const auto reap = [&connections](bool all) {
    for (auto it = connections.begin(); it != connections.end();) {
      if (all || (*it)->done.load()) {
        if ((*it)->thread.joinable()) (*it)->thread.join();
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  };

  const int wakeFd = state_->wake.readFd();
  while (!stopRequested_.load()) {
    if (net::waitReadable(state_->listener.fd(), wakeFd, Clock::time_point::max()) != net::Ready::Data) break;
    const int fd = ::accept4(state_->listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: give the running sessions a moment to end.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // The serving thread owns the socket, so that a session that ends
    // closes its connection at once.
    net::Socket socket(fd);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>();
    try {
      Connection* c = connection.get();
      c->thread = std::thread([c, wakeFd, &context = state_->context, socket = std::move(socket)] {
        try {
          serveConnection(socket.fd(), wakeFd, context);
        } catch (const std::exception&) {
          // The connection ends; the server goes on.
        }
        c->done.store(true);
      });
    } catch (const std::system_error&) {
      continue;  // no thread to serve it: the connection is closed again
    }
    connections.push_back(std::move(connection));
    reap(false);
  }
  reap(true);
}

void Server::serveUdp() {
  struct Peer {
    net::Address address;
    std::unique_ptr<ServerSession> session;
    Clock::time_point lastActivity;
  };
  std::map<std::string, Peer> peers;
  // Larger than any datagram, so that MSG_TRUNC never has to report a cut.
  std::vector<std::uint8_t> buffer(65536);
  const int fd = state_->listener.fd();

  while (!stopRequested_.load()) {
    const auto now = Clock::now();
    auto deadline = Clock::time_point::max();
    for (auto it = peers.begin(); it != peers.end();) {
      const auto end = it->second.lastActivity + it->second.session->inactivityCloseTime();
      if (end <= now) {
        it = peers.erase(it);
      } else {
        deadline = std::min(deadline, end);
        ++it;
      }
    }
    const auto ready = net::waitReadable(fd, state_->wake.readFd(), deadline);
    if (ready == net::Ready::Woken) break;
    if (ready == net::Ready::TimedOut) continue;

    net::Address from;
    from.length = sizeof from.storage;
    const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from.storage), &from.length);
    if (n < 0) continue;
    const auto message =
        std::span<const std::uint8_t>(buffer).first(std::min(static_cast<std::size_t>(n), buffer.size()));
    if (static_cast<std::size_t>(n) > buffer.size() || checkFraming(message) != FramingFault::None) {
      if (const auto nak = answerFramingFault(message)) net::sendTo(fd, *nak, from);
      continue;
    }
    const auto header = *decodeHeader(message);

    const auto key = from.key();
    auto found = peers.find(key);
    Peer fresh;
    const bool known = found != peers.end();
    Peer& peer = known ? found->second : fresh;
    if (!known) {
      peer.address = from;
      peer.session = std::make_unique<ServerSession>(state_->context);
    }
    const auto outcome = peer.session->handle(header, message.subspan(kHeaderSize));
    peer.lastActivity = Clock::now();
    if (outcome.reply) net::sendTo(fd, *outcome.reply, from);
    const bool keep = !outcome.end && peer.session->established();
    if (known && !keep)
      peers.erase(found);
    else if (!known && keep)
      peers.emplace(key, std::move(fresh));
  }
}

}  // namespace qvr::hartip
