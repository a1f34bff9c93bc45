// What the parts of one HART-IP server share while it serves: the options,
// the log, the sessions' context and the event loop. Internal to the server.
#pragma once

#include <asio/io_context.hpp>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "hartip/server.hpp"
#include "hartip/session.hpp"

namespace qvr::hartip {

class TcpConnection;

struct Serving {
  Serving(hart::Slave& slave, const hart::AddressedSlave* addressed, const ServerOptions& options);

  const ServerOptions& options;
  Logger defaultLog;
  Logger& log;
  std::mutex slaveMutex;
  SessionSlots slots;
  SessionContext context;

  std::atomic<std::size_t> connections{0};
  // The open connections, so that a stop can close them.
  std::mutex openMutex;
  std::unordered_map<const TcpConnection*, std::weak_ptr<TcpConnection>> open;

  // Last, so that it goes first: its handlers hold the connections, which
  // reach back to the members above.
  asio::io_context io;
};

}  // namespace qvr::hartip
