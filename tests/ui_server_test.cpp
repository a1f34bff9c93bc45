// The browser host's HTTP server: a real server on a free loopback port and
// a client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/component.hpp"
#include "support/fixture.hpp"
#include "ui/app.hpp"
#include "ui/server.hpp"
#include "ui/web_root.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class UiServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing or removing each other's files.
    base = fs::temp_directory_path() / ("ui_server_test_" + std::to_string(::getpid()));
    fs::create_directories(base / "web" / "lib");
    std::ofstream(base / "web" / "index.html") << "<!doctype html><title>page</title>";
    std::ofstream(base / "web" / "app.js") << "export const x = 1;";
    std::ofstream(base / "web" / "lib" / "style.css") << "body {}";
    // secret.txt sits beside the web folder, not inside it, so the traversal test can check that
    // its text never comes back in any answer.
    std::ofstream(base / "secret.txt") << "outside the web root";

    qvr::ui::AppOptions options;
    options.makeModel = qvr::testing::newDataModel;
    options.kernelInformation = qvr::testing::newKernelInformation();
    app = std::make_unique<qvr::ui::App>(std::move(options));
    qvr::ui::ServerOptions serverOptions;
    // Port 0 lets the system pick a free port; bind() returns the port actually chosen, and the
    // client connects to that one.
    serverOptions.port = 0;
    serverOptions.webRoot = (base / "web").string();
    // configure runs before the Server is built, so a subclass's override changes the options the
    // server starts with.
    configure(serverOptions);
    server = std::make_unique<qvr::ui::Server>(*app, serverOptions);
    port = server->bind();
    // bind() has already returned the port before run() starts on its own thread, so the client
    // below can be built with the real port at once.
    serving = std::thread([this] { server->run(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
  }
  void TearDown() override {
    // stop() must come before join(): run() returns only after stop(), so joining first would wait
    // forever.
    server->stop();
    serving.join();
    // The folder is removed only after the server has stopped and its thread has joined.
    fs::remove_all(base);
  }
  // Hook for subclasses to change the server options; the base leaves them as set in SetUp.
  virtual void configure(qvr::ui::ServerOptions&) {}

  fs::path base;
  std::unique_ptr<qvr::ui::App> app;
  std::unique_ptr<qvr::ui::Server> server;
  std::thread serving;
  int port = 0;
  std::unique_ptr<httplib::Client> client;
};

// "/" must serve index.html, and nested folders must be reachable, with a Content-Type that fits
// each file's extension.
TEST_F(UiServer, ServesThePageFilesWithTheirTypes) {
  struct Case {
    const char* path;
    const char* type;
    const char* start;
  };
  const Case cases[] = {{"/", "text/html", "<!doctype"},
                        {"/app.js", "application/javascript", "export"},
                        {"/lib/style.css", "text/css", "body"}};
  for (const auto& c : cases) {
    auto res = client->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    // rfind(type, 0) is 0 only when the header starts with the type, so "text/html; charset=utf-8"
    // still passes.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.path;
    EXPECT_EQ(res->body.rfind(c.start, 0), 0u) << c.path;
  }
}

// The paths cover plain climbing, percent-encoded dots, climbing from a subfolder, an encoded
// slash, a missing file and a dotfile; each must get 404 without secret.txt's text.
TEST_F(UiServer, RefusesPathsOutsideTheWebRoot) {
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/lib/../../secret.txt", "/..%2fsecret.txt",
                           "/missing.js", "/.hidden"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("outside the web root"), std::string::npos) << path;
  }
  // The same escape is also checked on resolveStatic directly, where an empty string means the
  // path was refused.
  EXPECT_EQ(qvr::ui::resolveStatic((base / "web").string(), "/../secret.txt"), "");
}

// A page of another site in the same browser, or one that rebound its own
// name to this machine, must neither read nor drive the device.
// Without its page the server does not start: the folder given, or the
// default places (none of which holds a page beside this test program).
TEST_F(UiServer, FindsItsPageOrSaysWhereItLooked) {
  // A folder that holds index.html is returned as given.
  EXPECT_EQ(qvr::ui::findWebRoot((base / "web").string()), (base / "web").string());
  // Turns findWebRoot's runtime_error into its message; if nothing is thrown it returns "found
  // ..." so the failed expectation shows which folder was wrongly accepted.
  const auto refusal = [](const std::string& given) -> std::string {
    try {
      qvr::ui::findWebRoot(given);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "found " + given;
  };
  EXPECT_EQ(refusal((base / "web" / "lib").string()),
            "no page in " + (base / "web" / "lib").string() + ": it has no index.html");
  // An empty string means no folder was given, so the message must name each default place it
  // searched and the option to pass.
  const std::string why = refusal("");
  for (const auto& place : qvr::ui::defaultWebRoots()) EXPECT_NE(why.find(place), std::string::npos) << why;
  EXPECT_NE(why.find("give its folder with --web-root"), std::string::npos) << why;
}

TEST(UiServerRequests, OnlyThisServersOwnPageMayUseTheInterface) {
  struct Case {
    const char* listen;
    const char* host;
    const char* origin;
    bool refused;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:8080", "", false},
      {"127.0.0.1", "localhost:8080", "http://localhost:8080", false},
      {"127.0.0.1", "[::1]:8080", "", false},
      {"127.0.0.1", "127.0.0.1:8080", "http://127.0.0.1:8080", false},
      {"127.0.0.1", "127.0.0.1:8080", "http://evil.example", true},
      {"127.0.0.1", "127.0.0.1:8080", "http://127.0.0.1:9999", true},
      {"127.0.0.1", "127.0.0.1:8080", "null", true},
      {"127.0.0.1", "evil.example:8080", "", true},
      {"127.0.0.1", "evil.example:8080", "http://evil.example:8080", true},
      {"0.0.0.0", "plant-pc:8080", "http://plant-pc:8080", false},
      {"0.0.0.0", "plant-pc:8080", "http://evil.example", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!qvr::ui::refusedRequest(c.listen, c.host, c.origin).empty(), c.refused)
        << c.listen << " " << c.host << " " << c.origin;
}

TEST_F(UiServer, AnswersTheInterfaceInJson) {
  // A browser accepts brotli; the answers are sent as they are all the same
  // (compressing a menu's views took longer than making them).
  client->set_decompress(false);
  // Decompression was turned off on the client, so the Content-Encoding header below is the one
  // the server really sent.
  auto session = client->Get("/api/session", {{"Accept-Encoding", "br, gzip, deflate"}});
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, 200);
  EXPECT_EQ(session->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(session->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(json::parse(session->body)["mode"], "online");

  // name picks the menu and lang the language of its labels; de gives the German label.
  auto menu = client->Get("/api/menu?name=CALIBRATION&lang=de");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->status, 200);
  EXPECT_EQ(json::parse(menu->body)["label"], "Grundabgleich");

  // A body that is not JSON gets 400 with a JSON body carrying "error".
  auto bad = client->Post("/api/write", "{not json", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_TRUE(json::parse(bad->body).contains("error"));

  // 2 << 20 is 2,097,152 bytes, twice the 1,048,576-byte limit named in the error test below, so
  // the answer is 413.
  auto tooBig = client->Post("/api/write", std::string(2 << 20, ' '), "application/json");
  ASSERT_TRUE(tooBig);
  EXPECT_EQ(tooBig->status, 413);

  // A write posted by another site's page (a form or fetch without CORS
  // preflight) reaches nothing.
  const json write = {{"name", "parOperationCode"}, {"value", 517}};
  // text/plain with a foreign Origin is a post a browser sends without preflight, so the server
  // itself must refuse it with 403.
  auto foreign = client->Post("/api/write", {{"Origin", "http://evil.example"}}, write.dump(), "text/plain");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // parTankShape is read after the refused write and must still report readOnly true.
  EXPECT_EQ(json::parse(client->Get("/api/variable?name=parTankShape")->body)["readOnly"], true);  // still locked
}

// A plain HTTP/1.1 connection, as a browser keeps one: requests one after
// another, answers read by their Content-Length.
class RawConnection {
 public:
  // Connects an IPv4 TCP socket to loopback; success is kept in connected_ rather than thrown, so
  // tests can ASSERT on it.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  // The copy operations are deleted, so two objects never close the same descriptor.
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // The client's own port, which serverEndOf matches against the server's peer address.
  int localPort() const { return portOf(fd_, ::getsockname); }
  bool send(const std::string& text) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
    // would end the test process; true only if the whole text went out in one call.
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
  }
  // One answer: {head, body}; an empty head when the connection ended.
  std::pair<std::string, std::string> answer() {
    // Reads until the blank line ending the head; the head keeps the last header's CRLF (end + 2),
    // and the body starts after all four bytes (end + 4).
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return {};
    const std::string head = buffer_.substr(0, end + 2);
    const auto length = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoul stops at the following CR. Only this exact
    // spelling is read; without it the body is taken as empty, for example "Content-Length: 5"
    // followed by "hello" gives a body of "hello".
    const std::size_t size = length == std::string::npos ? 0 : std::stoul(head.substr(length + 16));
    while (buffer_.size() < end + 4 + size)
      if (!fill()) return {};
    std::string body = buffer_.substr(end + 4, size);
    // Only this answer is erased, so bytes already read of a following answer stay buffered for
    // the next call.
    buffer_.erase(0, end + 4 + size);
    return {head, body};
  }

  // The local port of a socket, or its peer's.
  template <typename Name>
  static int portOf(int fd, Name name) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (name(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET) return -1;
    return ntohs(address.sin_port);
  }

 private:
  // One recv of up to 4096 bytes; 0 (peer closed) or an error gives false, and answer() then
  // returns an empty pair.
  bool fill() {
    char chunk[4096];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, std::size_t(got));
    return true;
  }
  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

// The server's end of a connection of this process: its socket among this
// process's descriptors, or -1.
int serverEndOf(int serverPort, int clientPort) {
  // The server runs in this process, so its accepted socket is among /proc/self/fd. Descriptors
  // that are not sockets, and the listening socket, which has no peer, give -1 and never match.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    if (RawConnection::portOf(fd, ::getsockname) == serverPort &&
        RawConnection::portOf(fd, ::getpeername) == clientPort)
      return fd;
  }
  return -1;
}

// Builds a request head with no body; each header in extra must end in CRLF, and the final CRLF
// ends the head, so callers append any body after it.
std::string request(const std::string& method, const std::string& path, const std::string& extra = "") {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// Small answers go out at once (no wait for the client's delayed
// acknowledgement) and a page's connection stays open for all its requests.
TEST_F(UiServer, AnswersAtOnceOnOneKeptAliveConnection) {
  RawConnection connection(port);
  ASSERT_TRUE(connection.connected());
  // Twelve requests in a row on one socket: an answer that ends the connection or says
  // "Connection: close" fails the test.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(connection.send(request("GET", "/api/session")));
    const auto [head, body] = connection.answer();
    ASSERT_FALSE(head.empty()) << "the connection ended after " << i << " requests";
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_EQ(head.find("Connection: close"), std::string::npos) << "request " << i << ": " << head;
    EXPECT_EQ(json::parse(body)["mode"], "online");
  }
  // The connection is still open here, so the server's accepted socket still exists and can be
  // found.
  const int accepted = serverEndOf(port, connection.localPort());
  ASSERT_GE(accepted, 0) << "the server's end of the connection is not found";
  int noDelay = 0;
  socklen_t size = sizeof noDelay;
  // getsockopt works on the server's descriptor because the server lives in the same process.
  ASSERT_EQ(::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
  EXPECT_NE(noDelay, 0) << "TCP_NODELAY is not set on the accepted socket";
}

// Whatever status the HTTP layer answers itself carries a JSON error too.
TEST_F(UiServer, EveryErrorStatusCarriesAJsonError) {
  struct Case {
    std::string request;
    int status;
    const char* says;
  };
  // The cases are a body of 10 MiB, past the 1 MiB limit; a request line that is not one; a method
  // with no route; and very long paths and names. The last expects the quoted name cut short with
  // an ellipsis.
  const Case cases[] = {
      {request("POST", "/api/write", "Content-Type: application/json\r\nContent-Length: 10485760\r\n") +
           std::string(10485760, ' '),
       413, "larger than the 1048576 bytes"},
      {"NOT A REQUEST LINE\r\n\r\n", 400, "malformed"},
      {request("PUT", "/api/write", "Content-Length: 0\r\n"), 404, "no such file or request: PUT /api/write"},
      {request("GET", "/" + std::string(1000, 'a') + ".js"), 404, "no such file: /aaaa"},
      {request("GET", "/api/menu?name=" + std::string(1000, 'm')), 404, "mmm…'"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port);
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(c.request));
    const auto [head, body] = connection.answer();
    // The first 40 characters of the request label a failure without printing megabytes.
    const std::string line = c.request.substr(0, 40);
    EXPECT_EQ(head.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << line << ": " << head;
    EXPECT_NE(head.find("Content-Type: application/json; charset=utf-8"), std::string::npos) << line << ": " << head;
    // With exceptions off, a body that is not JSON parses to a discarded value, so the ASSERT
    // below reports it instead of the test throwing.
    const json error = json::parse(body, nullptr, false);
    ASSERT_TRUE(error.is_object() && error.contains("error")) << line << ": " << body;
    const std::string why = error["error"];
    EXPECT_NE(why.find(c.says), std::string::npos) << line << ": " << why;
    // Under 200 characters even for the 1000-character inputs, so long paths and names are never
    // echoed back in full.
    EXPECT_LT(why.size(), 200u) << line << ": " << why;
  }
}

// A page's view of the event stream: what has arrived so far.
class EventReader {
 public:
  EventReader(int port, const httplib::Headers& headers = {}) : client_("127.0.0.1", port) {
    // headers is captured by value because the thread outlives the constructor's argument.
    reading_ = std::thread([this, headers] {
      auto result = client_.Get(
          "/api/events", headers,
          [this](const httplib::Response& response) {
            std::lock_guard lock(mutex_);
            status_ = response.status;
            type_ = response.get_header_value("Content-Type");
            encoding_ = response.get_header_value("Content-Encoding");
            return true;
          },
          [this](const char* data, std::size_t size) {
            std::lock_guard lock(mutex_);
            text_.append(data, size);
            arrived_.notify_all();
            // Returning false cancels the download, so stop_ takes effect only when the next chunk
            // arrives (an event, a heartbeat or the server ending the stream).
            return !stop_;
          });
      std::lock_guard lock(mutex_);
      ended_ = true;
      // A status of 0 means the response handler never recorded one; the finished result's status
      // is used instead.
      if (result && status_ == 0) status_ = result->status;
      arrived_.notify_all();
    });
  }
  // Joining in the destructor keeps the thread from touching members after they are destroyed.
  ~EventReader() { end(); }
  // Waits until the stream has shown `text` (true) or a few seconds passed.
  bool waitFor(const std::string& text) {
    std::unique_lock lock(mutex_);
    // Returns false if the text has not arrived within five seconds.
    return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return text_.find(text) != std::string::npos; });
  }
  bool waitForEnd(std::chrono::milliseconds within) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, within, [&] { return ended_; });
  }
  // stop_ is set under the lock, but join runs outside it, because the reading thread needs the
  // mutex to finish.
  void end() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    if (reading_.joinable()) reading_.join();
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  int status() {
    std::lock_guard lock(mutex_);
    return status_;
  }
  std::string type() {
    std::lock_guard lock(mutex_);
    return type_;
  }
  std::string encoding() {
    std::lock_guard lock(mutex_);
    return encoding_;
  }

 private:
  httplib::Client client_;
  std::thread reading_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string text_, type_, encoding_;
  int status_ = 0;
  bool stop_ = false, ended_ = false;
};

// At most two event streams, with a 30-second heartbeat that never fires during these tests, so a
// quick end can only come from stop().
class UiServerEvents : public UiServer {
 protected:
  void configure(qvr::ui::ServerOptions& options) override {
    options.maxEventStreams = 2;
    options.heartbeat = std::chrono::seconds(30);
  }
};

// Another page's write reaches every page that follows the changes: the
// new revision and the names of the variables it changed.
TEST_F(UiServerEvents, AWriteIsPushedToEveryPageThatFollows) {
  // The revision is read before subscribing; the stream's first data line must carry exactly this
  // number.
  const auto revision = json::parse(client->Get("/api/session")->body)["revision"].get<std::uint64_t>();
  EventReader page(port, {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(page.waitFor("data: {\"revision\":" + std::to_string(revision) + "}")) << page.text();
  EXPECT_EQ(page.status(), 200);
  EXPECT_EQ(page.type(), "text/event-stream");
  // The reader offered gzip and br, and the stream must still come back uncompressed.
  EXPECT_EQ(page.encoding(), "") << "a compressed stream holds events back";

  const json write = {{"name", "parOperationCode"}, {"value", 517}};
  // X-Client-Id names the writer; the pushed event repeats it as "client".
  auto written = client->Post("/api/write", {{"X-Client-Id", "other-page"}}, write.dump(), "application/json");
  ASSERT_TRUE(written);
  ASSERT_EQ(written->status, 200) << written->body;
  ASSERT_TRUE(page.waitFor("\"client\":\"other-page\"")) << page.text();
  const std::string text = page.text();
  const auto event = text.find("event: revision\ndata: {\"client\":\"other-page\"");
  ASSERT_NE(event, std::string::npos) << text;
  // Cuts the event's JSON from its first '{' up to the blank line that ends the event.
  const json data = json::parse(text.substr(text.find("{", event), text.find("\n\n", event) - text.find("{", event)));
  // One write raises the revision by exactly one, both in the event and in the session.
  EXPECT_EQ(data["revision"], revision + 1);
  EXPECT_NE(data["names"].dump().find("\"parOperationCode\""), std::string::npos) << data.dump();
  EXPECT_EQ(json::parse(client->Get("/api/session")->body)["revision"], revision + 1);

  // A stopped server ends the stream at once, not at the next heartbeat.
  const auto stopping = std::chrono::steady_clock::now();
  // Stopped while the stream is open; with a 30-second heartbeat, an end within five seconds shows
  // stop() closes streams itself.
  server->stop();
  EXPECT_TRUE(page.waitForEnd(std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
}

// Streams never take every thread: one stream more than allowed is refused
// (the page then polls), and requests are still answered meanwhile.
TEST_F(UiServerEvents, StreamsLeaveThreadsForRequests) {
  // Two streams fill maxEventStreams; waiting for each one's first event ensures both are counted
  // before the third asks.
  EventReader first(port), second(port);
  ASSERT_TRUE(first.waitFor("event: revision"));
  ASSERT_TRUE(second.waitFor("event: revision"));
  EventReader third(port);
  // The third stream is answered and closed at once, with 503 and a JSON error body.
  ASSERT_TRUE(third.waitForEnd(std::chrono::seconds(5)));
  EXPECT_EQ(third.status(), 503);
  EXPECT_NE(third.text().find("\"error\""), std::string::npos) << third.text();
  auto session = client->Get("/api/session");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, 200);
  server->stop();  // ends the two streams now, not at their heartbeat
}

class UiServerHeartbeat : public UiServer {
 protected:
  // A 50-millisecond heartbeat so a quiet stream shows one well within waitFor's five seconds.
  void configure(qvr::ui::ServerOptions& options) override { options.heartbeat = std::chrono::milliseconds(50); }
};

TEST_F(UiServerHeartbeat, AQuietStreamSendsAHeartbeat) {
  EventReader page(port);
  // The heartbeat is an event-stream comment line (starting with ':'), which a browser ignores;
  // the leading newline shows it starts a line of its own.
  EXPECT_TRUE(page.waitFor("\n: heartbeat\n\n")) << page.text();
}

}  // namespace
