// The page's HTTP server: the static files of the page from a web root and
// the JSON interface under /api, answered by the application.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ui/app.hpp"

namespace httplib {
class Server;
}

namespace qvr::ui {

struct ServerOptions {
  std::string listen = "127.0.0.1";
  std::uint16_t port = 8080;  // 0: any free port
  std::string webRoot;        // the page's folder
  std::size_t maxBody = 1 << 20;
  // Pages that follow the changes at once (GET /api/events); each holds one
  // of the server's threads. One more is refused (503): it polls instead.
  std::size_t maxEventStreams = 16;
  // Threads for everything else: a page keeps up to six connections open,
  // and a kept-alive connection holds its thread while it is open.
  std::size_t requestThreads = 32;
  // An event stream sends a comment this often when nothing changed, so
  // that a page that has gone is noticed and the page sees the line live.
  std::chrono::milliseconds heartbeat = std::chrono::seconds(10);
};

// The status line's words for an HTTP status ("Payload Too Large").
std::string statusText(int status);

// The content type of a page file by its extension.
std::string contentType(const std::string& path);

// The file under `root` that a request path names, or "" when the path
// leaves the root, is not a plain relative path or names no regular file.
// "/" is index.html.
std::string resolveStatic(const std::string& root, const std::string& requestPath);

// Why a request to the interface is refused, or "" when it is not: a
// server on a loopback address answers only to a loopback host name (no
// other site's name rebound to this machine), and a request that carries
// an origin must come from this server's own page.
std::string refusedRequest(const std::string& listen, const std::string& hostHeader, const std::string& origin);

class Server {
 public:
  Server(App& app, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds to the address and port; returns the port bound. Throws
  // std::runtime_error when it cannot.
  int bind();
  // Serves until stop() (from another thread or a signal handler's thread).
  // A stop() that comes before run() has begun to serve still ends it.
  void run();
  // Ends the event streams at once, then stops serving; before run() has
  // begun, run() then returns at once.
  void stop();

 private:
  void serveEvents();
  App& app_;
  ServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<std::size_t> eventStreams_{0};
  std::mutex runMutex_;
  bool stopping_ = false;
  std::atomic<bool> running_{false};
};

}  // namespace qvr::ui
