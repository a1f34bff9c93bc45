#include "ui/server.hpp"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qvr::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJson = "application/json";

struct Extension {
  const char* ext;
  const char* type;
};
constexpr Extension kTypes[] = {{".html", "text/html; charset=utf-8"},
                                {".js", "text/javascript; charset=utf-8"},
                                {".mjs", "text/javascript; charset=utf-8"},
                                {".css", "text/css; charset=utf-8"},
                                {".json", "application/json"},
                                {".svg", "image/svg+xml"},
                                {".png", "image/png"},
                                {".ico", "image/x-icon"},
                                {".map", "application/json"},
                                {".txt", "text/plain; charset=utf-8"}};

void answer(httplib::Response& res, const Response& r) {
  res.status = r.status;
  res.set_content(r.body.dump(), kJson);
}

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
    return "this server answers only to a loopback name, not '" + hostHeader + "'";
  // A page of another site in the same browser sends its own origin.
  if (!origin.empty() && origin != "http://" + hostHeader)
    return "requests from the page of another site are refused (origin '" + origin + "')";
  return "";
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
  auto api = [this](const httplib::Request& req, httplib::Response& res) {
    if (const std::string refused =
            refusedRequest(options_.listen, req.get_header_value("Host"), req.get_header_value("Origin"));
        !refused.empty()) {
      answer(res, {403, {{"error", refused}}});
      return;
    }
    Request request{req.method, req.path, {}, req.body};
    for (const auto& [key, value] : req.params) request.params[key] = value;
    answer(res, app_.handle(request));
  };
  server_->Get(R"(/api/.*)", api);
  server_->Post(R"(/api/.*)", api);
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string file = resolveStatic(options_.webRoot, req.path);
    if (file.empty()) {
      answer(res, {404, {{"error", "no such file: " + req.path}}});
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
  serving_ = true;
  if (!stopRequested_) server_->listen_after_bind();
  served_ = true;
}

void Server::stop() {
  stopRequested_ = true;
  // run() either sees the request before it serves, or has begun: then
  // wait until the library's loop is running so that its stop() counts.
  while (serving_ && !served_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

}  // namespace qvr::ui
