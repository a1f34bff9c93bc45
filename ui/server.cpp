#include "ui/server.hpp"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ui/app_internal.hpp"

namespace qvr::ui {

namespace fs = std::filesystem;

namespace {

// With the charset named, the HTTP library leaves the answers as they are:
// for exactly "application/json" it compresses with brotli whenever the
// browser accepts it, which took about 100 ms for a menu's views (a write's
// answer), five times as long as making them.
constexpr const char* kJson = "application/json; charset=utf-8";

struct Extension {
  const char* ext;
  const char* type;
};
constexpr Extension kTypes[] = {{".html", "text/html; charset=utf-8"},
                                // Not text/javascript: the HTTP library compresses every
                                // text/* with brotli, 0.27 s for the plot library alone.
                                {".js", "application/javascript; charset=utf-8"},
                                {".mjs", "application/javascript; charset=utf-8"},
                                {".css", "text/css; charset=utf-8"},
                                {".json", "application/json"},
                                {".svg", "image/svg+xml"},
                                {".png", "image/png"},
                                {".ico", "image/x-icon"},
                                {".map", "application/json"},
                                {".txt", "text/plain; charset=utf-8"}};

void answer(httplib::Response& res, const Response& r) {
  res.status = r.status;
  // A parameter that is not UTF-8 may be quoted in a message: replaced.
  res.set_content(r.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

// One event of the stream, as the page's EventSource reads it.
std::string eventText(const Event& event) { return "event: " + event.type + "\ndata: " + event.data.dump() + "\n\n"; }

bool isLoopbackName(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// "NAME:PORT" or "NAME" (a bracketed IPv6 address keeps its brackets).
std::string hostName(const std::string& hostHeader) {
  const auto colon = hostHeader.rfind(':');
  const auto bracket = hostHeader.rfind(']');
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) return hostHeader;
  return hostHeader.substr(0, colon);
}

}  // namespace

std::string refusedRequest(const std::string& listen, const std::string& hostHeader, const std::string& origin) {
  // Another name for a loopback server is a page that rebound its own name
  // to this machine: it must not read or drive the device.
  if (isLoopbackName(listen) && !isLoopbackName(hostName(hostHeader)))
    return "this server answers only to a loopback name, not '" + shortened(hostHeader) + "'";
  // A page of another site in the same browser sends its own origin.
  if (!origin.empty() && origin != "http://" + hostHeader)
    return "requests from the page of another site are refused (origin '" + shortened(origin) + "')";
  return "";
}

std::string statusText(int status) {
  static const std::map<int, const char*> texts = {{400, "Bad Request"},
                                                   {403, "Forbidden"},
                                                   {404, "Not Found"},
                                                   {405, "Method Not Allowed"},
                                                   {408, "Request Timeout"},
                                                   {413, "Payload Too Large"},
                                                   {414, "URI Too Long"},
                                                   {416, "Range Not Satisfiable"},
                                                   {417, "Expectation Failed"},
                                                   {431, "Request Header Fields Too Large"},
                                                   {500, "Internal Server Error"},
                                                   {501, "Not Implemented"},
                                                   {503, "Service Unavailable"}};
  const auto text = texts.find(status);
  return text != texts.end() ? text->second : "HTTP status " + std::to_string(status);
}

std::string contentType(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  for (const auto& t : kTypes)
    if (ext == t.ext) return t.type;
  return "application/octet-stream";
}

std::string resolveStatic(const std::string& root, const std::string& requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return "";
  std::string relative = requestPath.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  // Only plain names: no parent steps, no empty or hidden segments, no
  // backslashes or NULs that another layer could read differently.
  if (relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos) return "";
  std::stringstream segments(relative);
  for (std::string segment; std::getline(segments, segment, '/');)
    if (segment.empty() || segment == "." || segment == ".." || segment.front() == '.') return "";
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(root), ec);
  if (ec) return "";
  const fs::path file = fs::weakly_canonical(base / relative, ec);
  if (ec) return "";
  // Still under the root after links are followed.
  auto [rootEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (rootEnd != base.end()) return "";
  if (!fs::is_regular_file(file, ec)) return "";
  return file.string();
}

Server::Server(App& app, ServerOptions options)
    : app_(app), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  server_->set_payload_max_length(options_.maxBody);
  // Small answers go out at once: without it an answer written in two
  // parts waits for the client's delayed acknowledgement (~40 ms) on a
  // kept-alive connection. Accepted sockets take it from the listening one.
  server_->set_tcp_nodelay(true);
  // A page's connection stays open for as many requests as it sends.
  server_->set_keep_alive_max_count(100000);
  const std::size_t threads = options_.requestThreads + options_.maxEventStreams;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Whatever status httplib answers itself (a body above the limit, a
  // malformed request line, no route) carries a JSON error too.
  const httplib::Server::HandlerWithResponse jsonError = [this](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string why = statusText(res.status);
    if (res.status == 413)
      why = "the request body is larger than the " + std::to_string(options_.maxBody) + " bytes this server takes";
    else if (res.status == 400)
      why = "a malformed HTTP request";
    else if (res.status == 404)
      why = "no such file or request: " + req.method + " " + shortened(req.path);
    answer(res, {res.status, {{"error", why}}});
    return httplib::Server::HandlerResponse::Handled;
  };
  server_->set_error_handler(jsonError);
  auto api = [this](const httplib::Request& req, httplib::Response& res) {
    if (const std::string refused =
            refusedRequest(options_.listen, req.get_header_value("Host"), req.get_header_value("Origin"));
        !refused.empty()) {
      answer(res, {403, {{"error", refused}}});
      return;
    }
    Request request{req.method, req.path, {}, req.body, req.get_header_value("X-Client-Id")};
    for (const auto& [key, value] : req.params) request.params[key] = value;
    answer(res, app_.handle(request));
  };
  serveEvents();
  server_->Get(R"(/api/.*)", api);
  server_->Post(R"(/api/.*)", api);
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string file = resolveStatic(options_.webRoot, req.path);
    if (file.empty()) {
      answer(res, {404, {{"error", "no such file: " + shortened(req.path)}}});
      return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    res.set_content(content.str(), contentType(file).c_str());
  });
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    answer(res, {500, {{"error", "server failure"}}});
  });
}

Server::~Server() = default;

int Server::bind() {
  const int port = options_.port == 0 ? server_->bind_to_any_port(options_.listen)
                                      : (server_->bind_to_port(options_.listen, options_.port) ? options_.port : -1);
  if (port < 0) throw std::runtime_error("cannot listen on " + options_.listen + ":" + std::to_string(options_.port));
  return port;
}

void Server::run() {
  {
    std::lock_guard lock(runMutex_);
    if (stopping_) return;
    running_ = true;
  }
  server_->listen_after_bind();
  running_ = false;
}

void Server::stop() {
  app_.events().close();
  {
    std::lock_guard lock(runMutex_);
    stopping_ = true;
  }
  // httplib ignores a stop before its listening loop runs: wait for it.
  while (running_) {
    if (server_->is_running()) {
      server_->stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Server::serveEvents() {
  server_->Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    if (const std::string refused =
            refusedRequest(options_.listen, req.get_header_value("Host"), req.get_header_value("Origin"));
        !refused.empty()) {
      answer(res, {403, {{"error", refused}}});
      return;
    }
    // Never every thread: requests must still be served.
    if (++eventStreams_ > options_.maxEventStreams) {
      --eventStreams_;
      answer(res, {503, {{"error", "too many pages follow the changes at once"}}});
      return;
    }
    EventHub& hub = app_.events();
    // The stream starts with where the values stand; then every change.
    auto seen = std::make_shared<std::uint64_t>(hub.sequence());
    auto started = std::make_shared<bool>(false);
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, &hub, seen, started](std::size_t, httplib::DataSink& sink) {
          if (hub.closed()) {
            sink.done();
            return true;
          }
          std::string text;
          if (!*started) {
            *started = true;
            text = "retry: 2000\n" + eventText({*seen, "revision", {{"revision", hub.revision()}}});
          } else {
            const auto events = hub.after(*seen, options_.heartbeat);
            if (hub.closed()) {
              sink.done();
              return true;
            }
            for (const auto& event : events) {
              *seen = event.sequence;
              text += eventText(event);
            }
            if (events.empty()) text = ": heartbeat\n\n";
          }
          return sink.write(text.data(), text.size());
        },
        [this](bool) { --eventStreams_; });
  });
}

}  // namespace qvr::ui
