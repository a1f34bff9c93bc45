#include "hartip/server.hpp"

#include <unistd.h>

#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "hartip/serving.hpp"
#include "hartip/socket.hpp"
#include "hartip/tcp_connection.hpp"
#include "hartip/udp_server.hpp"

namespace qvr::hartip {
namespace {

// Running short of descriptors: give the open connections a moment to end.
constexpr std::chrono::milliseconds kAcceptPause{10};

// A socket of the given kind bound to address:port (listening, for TCP),
// trying each address the name resolves to.
template <typename Protocol>
typename Protocol::socket bindTo(asio::io_context& io, const ServerOptions& options, auto executor) {
  std::error_code error;
  typename Protocol::resolver resolver(io);
  const auto found = resolver.resolve(options.listenAddress, std::to_string(options.port),
                                      Protocol::resolver::passive | Protocol::resolver::numeric_service, error);
  std::string lastError = error ? error.message() : "no address";
  for (const auto& entry : found) {
    typename Protocol::socket socket(executor);
    const auto endpoint = entry.endpoint();
    socket.open(endpoint.protocol(), error);
    if (!error) socket.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) socket.bind(endpoint, error);
    if (!error) return socket;
    lastError = error.message();
  }
  throw Error("cannot listen for HART-IP over " + std::string(name(options.protocol)) + " on " + options.listenAddress +
              ":" + std::to_string(options.port) + ": " + lastError);
}

}  // namespace

Serving::Serving(hart::Slave& slave, const hart::AddressedSlave* addressed, const ServerOptions& options)
    : options(options),
      log(options.logger ? *options.logger : defaultLog),
      slots(options.maxSessions),
      context{slave, slaveMutex, slots, options.inactivityCloseTimeBound, addressed, &log} {}

struct Server::State {
  State(hart::Slave& slave, const hart::AddressedSlave* addressed, const ServerOptions& options)
      : serving(slave, addressed, options) {}

  void accept();
  void stopServing();

  Serving serving;
  net::WakePipe wake;
  asio::strand<asio::io_context::executor_type> strand{asio::make_strand(serving.io)};
  asio::posix::stream_descriptor wakeReader{strand};
  std::optional<asio::ip::tcp::acceptor> acceptor;
  asio::steady_timer acceptPause{strand};
  std::unique_ptr<UdpServer> udp;
};

void Server::State::accept() {
  acceptor->async_accept(
      asio::make_strand(serving.io), [this](const std::error_code& error, asio::ip::tcp::socket socket) {
        if (!acceptor->is_open()) return;
        if (error) {
          serving.log.warning("accepting a connection failed: " + error.message());
          if (error != asio::error::no_descriptors && error != asio::error::no_buffer_space) return accept();
          acceptPause.expires_after(kAcceptPause);
          acceptPause.async_wait([this](const std::error_code& e) {
            if (!e && acceptor->is_open()) accept();
          });
          return;
        }
        if (serving.connections.load() >= serving.options.maxConnections) {
          std::error_code ignored;
          const auto peer = socket.remote_endpoint(ignored);
          serving.log.warning("connection from " + peer.address().to_string() + ":" + std::to_string(peer.port()) +
                              " refused: " + std::to_string(serving.options.maxConnections) +
                              " connections open, the most allowed");
          socket.close(ignored);
        } else {
          auto connection = std::make_shared<TcpConnection>(serving, std::move(socket));
          {
            std::lock_guard lock(serving.openMutex);
            serving.open.emplace(connection.get(), connection);
          }
          connection->start();
        }
        accept();
      });
}

void Server::State::stopServing() {
  std::error_code ignored;
  if (acceptor) acceptor->close(ignored);
  acceptPause.cancel();
  if (udp) udp->close();
  // Held outside the lock: a connection whose last handler has just ended
  // is destroyed here, and takes the lock to leave the list.
  std::vector<std::shared_ptr<TcpConnection>> open;
  {
    std::lock_guard lock(serving.openMutex);
    for (const auto& [_, connection] : serving.open)
      if (auto held = connection.lock()) open.push_back(std::move(held));
  }
  for (const auto& connection : open) connection->close();
}

Server::Server(hart::Slave& slave, ServerOptions options)
    : slave_(slave), options_(std::move(options)), state_(std::make_unique<State>(slave_, nullptr, options_)) {}

Server::Server(hart::AddressedSlave& device, ServerOptions options)
    : slave_(device), options_(std::move(options)), state_(std::make_unique<State>(slave_, &device, options_)) {}

Server::~Server() { stop(); }

void Server::start() {
  if (started_) throw std::logic_error("the HART-IP server is already started");
  auto& s = *state_;
  if (options_.protocol == Protocol::Tcp) {
    auto socket = bindTo<asio::ip::tcp>(s.serving.io, options_, s.strand);
    const auto endpoint = socket.local_endpoint();
    const auto native = socket.release();
    s.acceptor.emplace(s.strand, endpoint.protocol(), native);
    std::error_code error;
    s.acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error) throw Error("cannot listen for HART-IP over TCP: " + error.message());
    port_ = endpoint.port();
    s.accept();
  } else {
    auto socket = bindTo<asio::ip::udp>(s.serving.io, options_, asio::make_strand(s.serving.io));
    port_ = socket.local_endpoint().port();
    s.udp = std::make_unique<UdpServer>(s.serving, std::move(socket));
    s.udp->start();
  }
  s.wakeReader.assign(::dup(s.wake.readFd()));
  s.wakeReader.async_wait(asio::posix::stream_descriptor::wait_read, [&s](const std::error_code& error) {
    if (!error) s.stopServing();
  });

  const std::size_t count = std::max<std::size_t>(options_.threads, 1);
  for (std::size_t i = 0; i < count; ++i)
    threads_.emplace_back([&s] {
      for (;;) {
        try {
          s.serving.io.run();
          return;
        } catch (const std::exception& e) {
          s.serving.log.error(std::string("serving failed: ") + e.what());
        }
      }
    });
  started_ = true;
}

std::size_t Server::sessionCount() const { return state_->serving.slots.inUse(); }
std::size_t Server::connectionCount() const { return state_->serving.connections.load(); }

void Server::requestStop() noexcept {
  stopRequested_.store(true);
  state_->wake.signal();
}

void Server::wait() {
  std::lock_guard lock(waitMutex_);
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

void Server::stop() {
  requestStop();
  wait();
}

}  // namespace qvr::hartip
