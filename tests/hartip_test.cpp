// HART-IP: the message codec, the address text, and a server and client
// talking over real loopback sockets on an ephemeral port, TCP and UDP;
// the simulated device behind the server as a HART-IP device.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "codec/client.hpp"
#include "hart/encoding.hpp"
#include "hart/frame.hpp"
#include "hartip/client.hpp"
#include "hartip/endpoint.hpp"
#include "hartip/message.hpp"
#include "hartip/server.hpp"
#include "hartip/socket.hpp"
#include "simulator/simulator.hpp"
#include "support/fixture.hpp"

namespace qvr::hartip {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPdu = static_cast<std::uint8_t>(MessageId::TokenPassingPdu);

// Frames are opaque to the transport; the first byte tells the fake slave
// how to behave.
constexpr std::uint8_t kSilent = 0xE0;  // no answer
constexpr std::uint8_t kSlow = 0xE1;    // an answer, but late
constexpr std::uint8_t kMarker = 0x5A;  // appended to every answer
const Bytes kFrame{0x02, 0x80, 0x00, 0x00, 0x82};

// Answers a frame with the frame and a marker byte, and notices calls that
// overlap (the server must call it one request at a time).
class FakeSlave final : public hart::Slave {
 public:
  std::optional<Bytes> answer(std::span<const std::uint8_t> request) override {
    if (inCall_.exchange(true)) overlapped = true;
    ++calls;
    std::this_thread::sleep_for(callDuration);
    if (!request.empty() && request[0] == kSlow) std::this_thread::sleep_for(300ms);
    inCall_ = false;
    if (!request.empty() && request[0] == kSilent) return std::nullopt;
    Bytes reply(request.begin(), request.end());
    reply.push_back(kMarker);
    return reply;
  }

  std::atomic<int> calls{0};
  std::atomic<bool> overlapped{false};
  std::chrono::microseconds callDuration{0};

 private:
  std::atomic<bool> inCall_{false};
};

Bytes answerTo(Bytes frame) {
  frame.push_back(kMarker);
  return frame;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds within = 2s) {
  const auto deadline = Clock::now() + within;
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

Bytes initiateRequest(std::uint16_t sequence, std::chrono::milliseconds time = 60s,
                      MasterType master = MasterType::Primary) {
  return encodeMessage(MessageType::Request, MessageId::SessionInitiate, 0, sequence,
                       encodeSessionParameters({static_cast<std::uint8_t>(master), time}));
}

// A peer that speaks raw bytes, for what the client would never send.
class RawPeer {
 public:
  RawPeer(Protocol protocol, std::uint16_t port)
      : protocol_(protocol), socket_(net::connectTo({"127.0.0.1", port}, protocol)) {}

  void send(std::span<const std::uint8_t> bytes) { ASSERT_TRUE(net::sendAll(socket_.fd(), bytes)); }

  // One whole message (TCP: as its byte count says; UDP: one datagram);
  // nothing when none came within the wait or the server closed.
  std::optional<Bytes> receive(std::chrono::milliseconds wait = 1s) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
      if (protocol_ == Protocol::Tcp) {
        if (const auto h = decodeHeader(pending_); h && pending_.size() >= h->byteCount) {
          Bytes message(pending_.begin(), pending_.begin() + h->byteCount);
          pending_.erase(pending_.begin(), pending_.begin() + h->byteCount);
          return message;
        }
      }
      if (net::waitReadable(socket_.fd(), -1, deadline) != net::Ready::Data) return std::nullopt;
      std::uint8_t buffer[2048];
      const ssize_t n = ::recv(socket_.fd(), buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      if (protocol_ == Protocol::Udp) return Bytes(buffer, buffer + n);
      pending_.insert(pending_.end(), buffer, buffer + n);
    }
  }

  // TCP only: true when the server closed the connection within the wait.
  bool closedByServer(std::chrono::milliseconds wait = 2s) {
    const auto deadline = Clock::now() + wait;
    while (net::waitReadable(socket_.fd(), -1, deadline) == net::Ready::Data) {
      std::uint8_t buffer[256];
      if (::recv(socket_.fd(), buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
  }

  Header request(const Bytes& message) {
    send(message);
    const auto answer = receive();
    EXPECT_TRUE(answer) << "no answer";
    return answer ? *decodeHeader(*answer) : Header{};
  }

 private:
  Protocol protocol_;
  net::Socket socket_;
  Bytes pending_;
};

// ---- messages and addresses ----

TEST(HartIpMessage, HeaderIsBigEndianAndCountsTheWholeMessage) {
  const Bytes body{0xAA, 0xBB};
  const Bytes encoded = encodeMessage(MessageType::Response, MessageId::TokenPassingPdu, 8, 0x1234, body);
  EXPECT_EQ(encoded, (Bytes{1, 1, 3, 8, 0x12, 0x34, 0x00, 0x0A, 0xAA, 0xBB}));
  const auto header = decodeHeader(encoded);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->sequenceNumber, 0x1234);
  EXPECT_EQ(header->byteCount, 10);
  EXPECT_TRUE(header->is(MessageType::Response));
  EXPECT_TRUE(header->is(MessageId::TokenPassingPdu));
  EXPECT_FALSE(decodeHeader(Bytes(7, 0)));
  EXPECT_THROW(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 1, Bytes(kMaxBodySize + 1)),
               std::length_error);
}

TEST(HartIpMessage, FramingIsCheckedAgainstWhatArrived) {
  struct Case {
    Bytes message;
    FramingFault fault;
  };
  const std::vector<Case> cases{
      {{}, FramingFault::TruncatedHeader},
      {{1, 0, 3, 0, 0, 1, 0}, FramingFault::TruncatedHeader},
      {{1, 0, 3, 0, 0, 1, 0, 8}, FramingFault::None},
      {{1, 0, 3, 0, 0, 1, 0, 10, 0xAA, 0xBB}, FramingFault::None},
      {{1, 0, 3, 0, 0, 1, 0, 7}, FramingFault::ByteCountBelowHeader},
      {{1, 0, 3, 0, 0, 1, 0, 0}, FramingFault::ByteCountBelowHeader},
      {{1, 0, 3, 0, 0, 1, 0xFF, 0xFF}, FramingFault::ByteCountAboveLimit},
      {{1, 0, 3, 0, 0, 1, 0, 12, 0xAA, 0xBB}, FramingFault::ByteCountAboveReceived},
      {{1, 0, 3, 0, 0, 1, 0, 9, 0xAA, 0xBB}, FramingFault::ByteCountBelowReceived},
  };
  for (const auto& c : cases) {
    const auto fault = checkFraming(c.message);
    EXPECT_EQ(fault, c.fault) << describe(fault, c.message.size());
  }
  const auto header = decodeHeader(Bytes{1, 0, 3, 0, 0, 1, 0, 12, 0xAA, 0xBB});
  EXPECT_EQ(describe(FramingFault::ByteCountAboveReceived, 10, &*header),
            "truncated HART-IP message: byte count 12 but only 10 bytes arrived");
}

TEST(HartIpMessage, SessionParametersCarryMasterTypeAndMilliseconds) {
  EXPECT_EQ(encodeSessionParameters({1, 30000ms}), (Bytes{1, 0x00, 0x00, 0x75, 0x30}));
  const auto decoded = decodeSessionParameters(Bytes{0, 0x00, 0x01, 0x00, 0x00});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->masterType, 0);
  EXPECT_EQ(decoded->inactivityCloseTime, 65536ms);
  EXPECT_FALSE(decodeSessionParameters(Bytes{1, 0, 0, 0}));
}

TEST(HartIpEndpoint, ParsesHostAndOptionalPort) {
  struct Case {
    std::string text;
    Endpoint expected;
  };
  const std::vector<Case> cases{
      {"hart-ip://127.0.0.1", {"127.0.0.1", 5094}},      {"hart-ip://device.local:20004", {"device.local", 20004}},
      {"HART-IP://localhost:1/", {"localhost", 1}},      {"hart-ip://[::1]", {"::1", 5094}},
      {"hart-ip://[fe80::2]:65535", {"fe80::2", 65535}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseEndpoint(c.text), c.expected) << c.text;
    EXPECT_EQ(parseEndpoint(toString(c.expected)), c.expected) << toString(c.expected);
  }
}

TEST(HartIpEndpoint, RefusesWhatIsNotAHartIpAddress) {
  for (const std::string text :
       {"", "127.0.0.1:5094", "http://host", "hart-ip://", "hart-ip://:5094", "hart-ip://host:", "hart-ip://host:0",
        "hart-ip://host:65536", "hart-ip://host:12x", "hart-ip://host:5094/path", "hart-ip://::1", "hart-ip://[::1",
        "hart-ip://[::1]x", "hart-ip://user@host"}) {
    try {
      parseEndpoint(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("expected hart-ip://HOST[:PORT]"), std::string::npos) << e.what();
    }
  }
}

// ---- server and client over sockets ----

class HartIpSockets : public ::testing::TestWithParam<Protocol> {
 protected:
  void TearDown() override {
    if (server) server->stop();
  }

  void startServer(ServerOptions options = {}) {
    options.port = 0;
    options.protocol = GetParam();
    server = std::make_unique<Server>(slave, options);
    server->start();
    ASSERT_NE(server->port(), 0);
  }

  Endpoint endpoint() const { return {"127.0.0.1", server->port()}; }

  ClientOptions clientOptions() const {
    ClientOptions options;
    options.protocol = GetParam();
    options.replyTimeout = 1s;
    return options;
  }

  RawPeer rawPeer() const { return RawPeer(GetParam(), server->port()); }
  bool tcp() const { return GetParam() == Protocol::Tcp; }

  FakeSlave slave;
  std::unique_ptr<Server> server;
};

TEST_P(HartIpSockets, SessionCommandKeepAliveAndClose) {
  startServer();
  ClientTransport client(endpoint(), clientOptions());
  EXPECT_TRUE(client.isOpen());
  EXPECT_EQ(client.inactivityCloseTime(), 60s);
  EXPECT_EQ(server->sessionCount(), 1u);

  const auto first = client.nextSequenceNumber();
  EXPECT_EQ(client.exchange(kFrame), answerTo(kFrame));
  EXPECT_EQ(client.exchange(Bytes{0x82, 1, 2, 3}), answerTo(Bytes{0x82, 1, 2, 3}));
  EXPECT_EQ(client.nextSequenceNumber(), static_cast<std::uint16_t>(first + 2));
  EXPECT_NO_THROW(client.keepAlive());
  EXPECT_EQ(slave.calls.load(), 2);

  client.close();
  EXPECT_FALSE(client.isOpen());
  EXPECT_THROW(client.exchange(kFrame), Error);
  EXPECT_TRUE(eventually([&] { return server->sessionCount() == 0; }));
}

TEST_P(HartIpSockets, AnswersCarryTheRequestsMessageIdAndSequenceNumber) {
  startServer();
  auto peer = rawPeer();

  peer.send(initiateRequest(7, 30s));
  const auto initiated = peer.receive();
  ASSERT_TRUE(initiated);
  EXPECT_EQ(*initiated, encodeMessage(MessageType::Response, MessageId::SessionInitiate, status::kSuccess, 7,
                                      encodeSessionParameters({1, 30s})));

  peer.send(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 8, kFrame));
  EXPECT_EQ(peer.receive(),
            encodeMessage(MessageType::Response, MessageId::TokenPassingPdu, status::kSuccess, 8, answerTo(kFrame)));

  peer.send(encodeMessage(MessageType::Request, MessageId::KeepAlive, 0, 9));
  EXPECT_EQ(peer.receive(), encodeMessage(MessageType::Response, MessageId::KeepAlive, status::kSuccess, 9));

  // A message id the server does not serve.
  peer.send(encodeMessage(MessageType::Request, 0x09, 0, 10));
  const auto nak = peer.receive();
  ASSERT_TRUE(nak);
  EXPECT_EQ(*nak, encodeMessage(MessageType::Nak, 0x09, status::kSuccess, 10,
                                Bytes{static_cast<std::uint8_t>(ErrorCode::ServiceUnavailable)}));

  // An empty PDU has no frame to pass on.
  const auto empty = peer.request(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 11));
  EXPECT_EQ(empty.status, status::kTooFewDataBytes);
  EXPECT_EQ(empty.sequenceNumber, 11);

  peer.send(encodeMessage(MessageType::Request, MessageId::SessionClose, 0, 12));
  EXPECT_EQ(peer.receive(), encodeMessage(MessageType::Response, MessageId::SessionClose, status::kSuccess, 12));
  if (tcp()) {
    EXPECT_TRUE(peer.closedByServer());
  }
  EXPECT_TRUE(eventually([&] { return server->sessionCount() == 0; }));
  EXPECT_EQ(slave.calls.load(), 1);
}

TEST_P(HartIpSockets, RequestsOutsideASessionGetTheSessionClosedError) {
  startServer();
  auto peer = rawPeer();
  for (const auto id : {MessageId::TokenPassingPdu, MessageId::KeepAlive, MessageId::SessionClose}) {
    peer.send(encodeMessage(MessageType::Request, id, 0, 3, kFrame));
    EXPECT_EQ(peer.receive(),
              encodeMessage(MessageType::Error, id, 0, 3, Bytes{static_cast<std::uint8_t>(ErrorCode::SessionClosed)}));
  }
  EXPECT_EQ(slave.calls.load(), 0);
}

TEST_P(HartIpSockets, SessionInitiateRefusalsAndWarnings) {
  ServerOptions options;
  options.inactivityCloseTimeBound = 5s;
  startServer(options);
  struct Case {
    std::string what;
    Bytes request;
    std::uint8_t status;
  };
  Bytes foreignVersion = initiateRequest(1);
  foreignVersion[0] = 2;
  const std::vector<Case> cases{
      {"body too short", encodeMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1, Bytes{1, 0, 0, 0}),
       status::kTooFewDataBytes},
      {"unknown master type",
       encodeMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1, Bytes{7, 0, 0, 1, 0}),
       status::kInvalidSelection},
      {"foreign version", foreignVersion, status::kVersionNotSupported},
  };
  for (const auto& c : cases) {
    auto peer = rawPeer();
    const auto answer = peer.request(c.request);
    EXPECT_EQ(answer.version, kVersion) << c.what;
    EXPECT_TRUE(answer.is(MessageType::Response)) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
  }
  EXPECT_EQ(server->sessionCount(), 0u);

  // Longer than the bound: granted at the bound, with the warning.
  auto peer = rawPeer();
  peer.send(initiateRequest(40, 1h, MasterType::Secondary));
  const auto granted = peer.receive();
  ASSERT_TRUE(granted);
  EXPECT_EQ(*granted, encodeMessage(MessageType::Response, MessageId::SessionInitiate, status::kSetToNearestValue, 40,
                                    encodeSessionParameters({0, 5s})));
  // A second initiate on an established session is refused and changes nothing.
  EXPECT_EQ(peer.request(initiateRequest(41, 1s)).status, status::kAccessRestricted);
  EXPECT_EQ(server->sessionCount(), 1u);
}

TEST_P(HartIpSockets, SessionsBeyondTheLimitAreRefused) {
  ServerOptions options;
  options.maxSessions = 1;
  startServer(options);
  {
    ClientTransport first(endpoint(), clientOptions());
    // The refusal is the session initiate's response with the status for
    // "all available sessions in use", on the request's sequence number.
    auto over = rawPeer();
    over.send(initiateRequest(77));
    EXPECT_EQ(over.receive(),
              encodeMessage(MessageType::Response, MessageId::SessionInitiate, status::kAllSessionsInUse, 77));
    if (tcp()) {
      EXPECT_TRUE(over.closedByServer());
    }
    try {
      ClientTransport second(endpoint(), clientOptions());
      ADD_FAILURE() << "a second session was granted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("all available sessions in use"), std::string::npos) << e.what();
    }
    EXPECT_EQ(first.exchange(kFrame), answerTo(kFrame));
  }
  ASSERT_TRUE(eventually([&] { return server->sessionCount() == 0; }));
  ClientTransport later(endpoint(), clientOptions());
  EXPECT_EQ(later.exchange(kFrame), answerTo(kFrame));
}

TEST_P(HartIpSockets, MalformedMessagesAreAnsweredOrDroppedWhileServingGoesOn) {
  startServer();
  ClientTransport client(endpoint(), clientOptions());
  EXPECT_EQ(client.exchange(kFrame), answerTo(kFrame));

  struct Case {
    std::string what;
    Bytes bytes;
    bool nak;  // answered with a NAK echoing the sequence number 0x0102; else dropped
  };
  const std::vector<Case> cases{
      {"byte count below the header", {1, 0, kPdu, 0, 1, 2, 0, 3}, true},
      {"byte count beyond the limit", {1, 0, kPdu, 0, 1, 2, 0xFF, 0xFF, 0x02}, true},
      {"fewer bytes than a header", {1, 0, kPdu, 0, 1}, false},
  };
  for (const auto& c : cases) {
    auto peer = rawPeer();
    peer.send(c.bytes);
    const auto answer = peer.receive(c.nak ? 1000ms : 100ms);
    if (c.nak) {
      EXPECT_EQ(answer, encodeMessage(MessageType::Nak, kPdu, status::kTooFewDataBytes, 0x0102)) << c.what;
      if (tcp()) {
        EXPECT_TRUE(peer.closedByServer()) << c.what;  // the stream cannot be resynchronised
      }
    } else {
      EXPECT_FALSE(answer) << c.what;
    }
  }

  if (tcp()) {
    // A message cut short by the peer going away.
    auto peer = rawPeer();
    const auto whole = encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 5, kFrame);
    peer.send(std::span(whole).first(10));
    EXPECT_FALSE(peer.receive(100ms));
  } else {
    // A datagram that disagrees with its own byte count, either way.
    auto peer = rawPeer();
    peer.send(initiateRequest(1));
    ASSERT_TRUE(peer.receive());
    auto longer = encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 0x0102, kFrame);
    longer[7] += 4;
    peer.send(longer);
    EXPECT_EQ(peer.receive(), encodeMessage(MessageType::Nak, kPdu, status::kTooFewDataBytes, 0x0102));
    auto shorter = encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 0x0103, kFrame);
    shorter[7] -= 1;
    peer.send(shorter);
    EXPECT_EQ(peer.receive(), encodeMessage(MessageType::Nak, kPdu, status::kTooFewDataBytes, 0x0103));
  }

  EXPECT_EQ(client.exchange(Bytes{0x82, 9}), answerTo(Bytes{0x82, 9}));
  EXPECT_EQ(slave.calls.load(), 2);  // nothing malformed reached the slave
}

TEST_P(HartIpSockets, ConcurrentSessionsKeepTheirOwnSequenceNumbers) {
  slave.callDuration = 200us;  // widens the window in which overlapping calls would show
  startServer();
  auto a = rawPeer();
  auto b = rawPeer();
  EXPECT_EQ(a.request(initiateRequest(100)).sequenceNumber, 100);
  EXPECT_EQ(b.request(initiateRequest(5000)).sequenceNumber, 5000);

  const Bytes frameA{0x02, 0x81, 0x01, 0x00};
  const Bytes frameB{0x02, 0x82, 0x02, 0x00};
  a.send(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 101, frameA));
  b.send(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 5001, frameB));
  EXPECT_EQ(b.receive(), encodeMessage(MessageType::Response, MessageId::TokenPassingPdu, 0, 5001, answerTo(frameB)));
  EXPECT_EQ(a.receive(), encodeMessage(MessageType::Response, MessageId::TokenPassingPdu, 0, 101, answerTo(frameA)));
  EXPECT_EQ(server->sessionCount(), 2u);

  // Clients on threads of their own: every answer is the one to its own
  // request, and the slave is never entered twice at once.
  constexpr int kClients = 3;
  constexpr int kExchanges = 30;
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      ClientTransport client(endpoint(), clientOptions());
      for (int n = 0; n < kExchanges; ++n) {
        const Bytes frame{0x02, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(n)};
        if (client.exchange(frame) == answerTo(frame)) ++right;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(right.load(), kClients * kExchanges);
  EXPECT_FALSE(slave.overlapped.load());
}

TEST_P(HartIpSockets, NoAnswerGivesNoReplyAndALateAnswerIsNotTakenForTheNext) {
  startServer();
  auto options = clientOptions();
  options.replyTimeout = 150ms;
  ClientTransport client(endpoint(), options);

  const auto start = Clock::now();
  EXPECT_EQ(client.exchange(Bytes{kSilent, 1}), std::nullopt);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 1s);

  // The slow answer arrives after the client gave up; the next exchange
  // must skip it and take its own.
  EXPECT_EQ(client.exchange(Bytes{kSlow, 2}), std::nullopt);
  std::this_thread::sleep_for(250ms);  // the late answer is waiting by now
  EXPECT_EQ(client.exchange(kFrame), answerTo(kFrame));
  EXPECT_EQ(client.exchange(Bytes{0x82, 3}), answerTo(Bytes{0x82, 3}));
}

TEST_P(HartIpSockets, InactivityEndsIdleSessionsAndKeepAlivesPreventIt) {
  ServerOptions options;
  options.inactivityCloseTimeBound = 200ms;
  startServer(options);

  auto options2 = clientOptions();
  options2.inactivityCloseTime = 60s;
  ClientTransport kept(endpoint(), options2);  // keeps its session with background keep-alives
  EXPECT_EQ(kept.inactivityCloseTime(), 200ms);

  // Timed from before the request: the server's clock starts when it takes
  // it, however late the answer arrives on a loaded machine.
  auto idle = rawPeer();
  const auto initiatedAt = Clock::now();
  const auto initiated = idle.request(initiateRequest(1, 60s));
  EXPECT_EQ(initiated.status, status::kSetToNearestValue);
  EXPECT_EQ(server->sessionCount(), 2u);

  if (tcp()) {
    EXPECT_TRUE(idle.closedByServer(2s));
    EXPECT_GE(Clock::now() - initiatedAt, 150ms);
  }
  ASSERT_TRUE(eventually([&] { return server->sessionCount() == 1; }));
  if (!tcp()) {
    idle.send(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 2, kFrame));
    EXPECT_EQ(idle.receive(), encodeMessage(MessageType::Error, MessageId::TokenPassingPdu, 0, 2,
                                            Bytes{static_cast<std::uint8_t>(ErrorCode::SessionClosed)}));
  }

  // Well past the bound since the kept client's last request.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(kept.exchange(kFrame), answerTo(kFrame));
  EXPECT_EQ(server->sessionCount(), 1u);
}

TEST_P(HartIpSockets, StopIsPromptWithSessionsOpen) {
  startServer();
  ClientTransport client(endpoint(), clientOptions());
  auto peer = rawPeer();
  peer.send(Bytes{1, 0, kPdu});  // half a header: the server waits for the rest

  const auto start = Clock::now();
  std::thread stopper([&] { server->requestStop(); });
  server->wait();
  stopper.join();
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_TRUE(server->stopRequested());
  EXPECT_NO_THROW(server->stop());  // again: nothing left to do
  if (tcp()) {
    EXPECT_THROW(client.exchange(kFrame), Error);
  }
}

// ---- what keeps TCP peers from exhausting the server ----

class HartIpTcpLimits : public HartIpSockets {};

int threadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  return -1;
}

TEST_P(HartIpTcpLimits, AConnectionOverTheCapIsClosedAndTheOthersAreServed) {
  ServerOptions options;
  options.maxConnections = 2;
  startServer(options);
  auto served = rawPeer();
  EXPECT_EQ(served.request(initiateRequest(1)).status, status::kSuccess);
  std::optional<RawPeer> idle(rawPeer());
  ASSERT_TRUE(eventually([&] { return server->connectionCount() == 2; }));

  auto over = rawPeer();
  EXPECT_TRUE(over.closedByServer(1s));
  EXPECT_EQ(served.request(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 2, kFrame)).status,
            status::kSuccess);

  // Room again once a connection has gone.
  idle.reset();
  ASSERT_TRUE(eventually([&] { return server->connectionCount() == 1; }));
  auto later = rawPeer();
  EXPECT_EQ(later.request(initiateRequest(3)).status, status::kSuccess);
  EXPECT_EQ(server->sessionCount(), 2u);
}

TEST_P(HartIpTcpLimits, AConnectionWithoutASessionIsClosedAfterTheInitiateTimeout) {
  ServerOptions options;
  options.sessionInitiateTimeout = 150ms;
  startServer(options);
  const auto start = Clock::now();
  auto silent = rawPeer();
  // Requests outside a session are answered, but do not keep the connection.
  auto asking = rawPeer();
  auto initiated = rawPeer();
  EXPECT_EQ(initiated.request(initiateRequest(1)).status, status::kSuccess);

  for (std::uint16_t i = 0; i < 3; ++i) {
    asking.send(encodeMessage(MessageType::Request, MessageId::KeepAlive, 0, i));
    EXPECT_TRUE(asking.receive());
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_TRUE(silent.closedByServer(1s));
  EXPECT_TRUE(asking.closedByServer(1s));
  EXPECT_GE(Clock::now() - start, 150ms);
  EXPECT_EQ(initiated.request(encodeMessage(MessageType::Request, MessageId::KeepAlive, 0, 2)).status,
            status::kSuccess);
}

TEST_P(HartIpTcpLimits, AMessageNotCompletedInTimeClosesTheConnection) {
  ServerOptions options;
  options.messageTimeout = 200ms;
  startServer(options);
  auto trickling = rawPeer();
  EXPECT_EQ(trickling.request(initiateRequest(1)).status, status::kSuccess);

  // One byte every 50 ms: each keeps the peer active, none completes the
  // message in time.
  const auto message = encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 2, kFrame);
  const auto start = Clock::now();
  bool closed = false;
  std::size_t sent = 0;
  while (sent < message.size() && !closed) {
    trickling.send(std::span(message).subspan(sent++, 1));
    closed = trickling.closedByServer(50ms);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(sent, message.size());
  EXPECT_GE(Clock::now() - start, 200ms);
  EXPECT_EQ(slave.calls.load(), 0);
}

TEST_P(HartIpTcpLimits, IdleConnectionsTakeNoThreads) {
  ServerOptions options;
  options.maxConnections = 250;
  startServer(options);
  const int before = threadsOfThisProcess();
  std::vector<RawPeer> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(rawPeer());
  ASSERT_TRUE(eventually([&] { return server->connectionCount() == 200; }));
  EXPECT_EQ(threadsOfThisProcess(), before);
  // Serving goes on beside them.
  ClientTransport client(endpoint(), clientOptions());
  EXPECT_EQ(client.exchange(kFrame), answerTo(kFrame));

  // Closing them all at a stop is prompt too.
  const auto start = Clock::now();
  server->stop();
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_TRUE(idle.front().closedByServer());
}

// ---- the client against a server that misbehaves ----

class HartIpClientChecks : public ::testing::TestWithParam<Protocol> {
 protected:
  // Serves one session initiate with the given answer (nothing: stays silent).
  void answerInitiateWith(std::optional<Bytes> answer, bool closeAfter = false) {
    listener_ = net::bindServer("127.0.0.1", 0, GetParam());
    port_ = net::localPort(listener_);
    thread_ = std::thread([this, answer, closeAfter] {
      const auto deadline = Clock::now() + 2s;
      if (net::waitReadable(listener_.fd(), -1, deadline) != net::Ready::Data) return;
      std::uint8_t buffer[64];
      if (GetParam() == Protocol::Tcp) {
        net::Socket connection(::accept(listener_.fd(), nullptr, nullptr));
        if (net::waitReadable(connection.fd(), -1, deadline) != net::Ready::Data) return;
        ::recv(connection.fd(), buffer, sizeof buffer, 0);
        if (answer) net::sendAll(connection.fd(), *answer);
        if (!closeAfter) net::waitReadable(connection.fd(), -1, deadline);  // until the client goes
      } else {
        net::Address from;
        from.length = sizeof from.storage;
        ::recvfrom(listener_.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from.storage), &from.length);
        if (answer) net::sendTo(listener_.fd(), *answer, from);
      }
    });
  }

  void TearDown() override {
    if (thread_.joinable()) thread_.join();
  }

  std::string connectError(std::chrono::milliseconds replyTimeout = 1s) {
    ClientOptions options;
    options.protocol = GetParam();
    options.replyTimeout = replyTimeout;
    try {
      ClientTransport client({"127.0.0.1", port_}, options);
    } catch (const Error& e) {
      return e.what();
    }
    return "no error";
  }

  net::Socket listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST_P(HartIpClientChecks, ProtocolViolationsGiveReadableErrors) {
  // The client's first request carries sequence number 1.
  const auto initiated =
      encodeMessage(MessageType::Response, MessageId::SessionInitiate, 0, 1, encodeSessionParameters({1, 60s}));
  Bytes foreignVersion = initiated;
  foreignVersion[0] = 2;
  Bytes countTooSmall = initiated;
  countTooSmall[7] = 3;
  struct Case {
    Bytes answer;
    std::string expected;
  };
  const std::vector<Case> cases{
      {countTooSmall, "byte count 3 is smaller than the 8-byte header"},
      {foreignVersion, "answered in version 2"},
      {encodeMessage(MessageType::Response, MessageId::KeepAlive, 0, 1), "by a keep alive message"},
      {encodeMessage(MessageType::Response, MessageId::SessionInitiate, status::kAllSessionsInUse, 1),
       "refused the session initiate: status 15: all available sessions in use"},
      {encodeMessage(MessageType::Nak, MessageId::SessionInitiate, status::kTooFewDataBytes, 1),
       "rejected the session initiate"},
      {encodeMessage(MessageType::Error, MessageId::SessionInitiate, 0, 1, Bytes{2}),
       "with an error: service unavailable"},
  };
  for (const auto& c : cases) {
    answerInitiateWith(c.answer);
    const auto error = connectError();
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    thread_.join();
  }
}

TEST_P(HartIpClientChecks, ATruncatedAnswerIsAnError) {
  const auto initiated =
      encodeMessage(MessageType::Response, MessageId::SessionInitiate, 0, 1, encodeSessionParameters({1, 60s}));
  // Over TCP the server closes after 10 of 13 bytes; over UDP the datagram
  // is 10 bytes with a byte count of 13.
  answerInitiateWith(Bytes(initiated.begin(), initiated.begin() + 10), true);
  const auto error = connectError();
  const std::string expected = GetParam() == Protocol::Tcp
                                   ? "closed the connection in the middle of a message (10 bytes received)"
                                   : "byte count 13 but only 10 bytes arrived";
  EXPECT_NE(error.find(expected), std::string::npos) << error;
}

TEST_P(HartIpClientChecks, NoAnswerOrNoServerIsAnError) {
  answerInitiateWith(std::nullopt);
  const auto start = Clock::now();
  const auto error = connectError(100ms);
  EXPECT_NE(error.find("no answer to the session initiate"), std::string::npos) << error;
  EXPECT_LT(Clock::now() - start, 1s);
  thread_.join();

  // Nobody listens on a port just released.
  const auto port = net::localPort(net::bindServer("127.0.0.1", 0, GetParam()));
  ClientOptions options;
  options.protocol = GetParam();
  options.replyTimeout = 500ms;
  EXPECT_THROW(ClientTransport({"127.0.0.1", port}, options), Error);
}

// ---- the simulated device behind the server: a HART-IP device ----

class HartIpDevice : public ::testing::TestWithParam<Protocol> {
 protected:
  void SetUp() override {
    ServerOptions options;
    options.port = 0;
    options.protocol = GetParam();
    server = std::make_unique<Server>(device, options);
    server->start();
  }
  void TearDown() override { server->stop(); }

  ClientTransport client(std::chrono::milliseconds replyTimeout) const {
    ClientOptions options;
    options.protocol = GetParam();
    options.replyTimeout = replyTimeout;
    return ClientTransport({"127.0.0.1", server->port()}, options);
  }
  hart::UniqueAddress otherAddress() const {
    auto address = device.uniqueAddress();
    address[4] ^= 0x01;
    return address;
  }
  Bytes request(const hart::UniqueAddress& address, std::uint8_t command, Bytes data = {}) const {
    return hart::buildFrame(hart::longFrame(hart::FrameType::Request, address, command, std::move(data)));
  }

  simulator::Simulator device;
  std::unique_ptr<Server> server;
};

// On a loop the device would stay silent; over HART-IP the answer is a
// reply from the address asked, for the command asked, whose status says
// that nothing answered (communication error 0x84).
TEST_P(HartIpDevice, RequestsForAnotherDeviceAreAnsweredThatNothingAnswered) {
  Bytes otherTag;
  hart::appendPackedAscii(otherTag, "TANK-2", 6);
  hart::Frame secondary = hart::longFrame(hart::FrameType::Request, otherAddress(), 1);
  secondary.primaryMaster = false;
  struct Case {
    std::string what;
    Bytes request;
    Bytes status;  // the reply's data
  };
  const std::vector<Case> cases{
      {"another unique address", request(otherAddress(), 1), {0x84, 0}},
      {"from the secondary master", hart::buildFrame(secondary), {0x84, 0}},
      {"another polling address", hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 5, 0)), {0x84, 0}},
      {"identify by another tag", request(hart::UniqueAddress{}, 11, otherTag), {0x84, 0}},
      {"an expanded command", request(otherAddress(), 31, {0x02, 0x10}), {0x84, 0, 0x02, 0x10}},
  };
  RawPeer peer(GetParam(), server->port());
  ASSERT_EQ(peer.request(initiateRequest(1)).status, status::kSuccess);
  std::uint16_t sequence = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    peer.send(encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, sequence, c.request));
    const auto answer = peer.receive();
    ASSERT_TRUE(answer);
    const auto header = *decodeHeader(*answer);
    EXPECT_TRUE(header.is(MessageType::Response));
    EXPECT_EQ(header.status, status::kSuccess);
    EXPECT_EQ(header.sequenceNumber, sequence++);
    const auto sent = hart::parseFrame(c.request);
    const auto reply = hart::parseFrame(std::span(*answer).subspan(kHeaderSize));
    ASSERT_TRUE(reply) << reply.message;
    EXPECT_EQ(reply.frame->type, hart::FrameType::Reply);
    EXPECT_EQ(reply.frame->longAddress, sent.frame->longAddress);
    EXPECT_EQ(reply.frame->uniqueAddress, sent.frame->uniqueAddress);
    EXPECT_EQ(reply.frame->pollingAddress, sent.frame->pollingAddress);
    EXPECT_EQ(reply.frame->primaryMaster, sent.frame->primaryMaster);
    EXPECT_EQ(reply.frame->command, sent.frame->command);
    EXPECT_EQ(reply.frame->data, c.status);
  }
  // The device's own requests are answered as ever.
  peer.send(
      encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, sequence, request(device.uniqueAddress(), 1)));
  const auto own = peer.receive();
  ASSERT_TRUE(own);
  const auto reply = hart::parseFrame(std::span(*own).subspan(kHeaderSize));
  ASSERT_TRUE(reply) << reply.message;
  EXPECT_EQ(reply.frame->data.at(0), 0) << "success";
  EXPECT_EQ(reply.frame->uniqueAddress, device.uniqueAddress());
}

// Our client takes the no-answer reply as no answer, at once; a host whose
// identity is another device's gets "did not answer" without a time-out.
// The device's own silence (an injected fault) is still waited out.
TEST_P(HartIpDevice, OurClientTakesItAsNoAnswerWithoutWaiting) {
  auto transport = client(2s);
  auto start = Clock::now();
  EXPECT_EQ(transport.exchange(request(otherAddress(), 1)), std::nullopt);
  EXPECT_LT(Clock::now() - start, 1s);

  testing::Component host;
  host.set("manufacturer_id", std::int64_t{154});
  host.set("device_type", std::int64_t{15});
  host.set("device_id", std::int64_t{0x12D686});
  const auto command = codec::computeCommand(host.host, 1);
  ASSERT_TRUE(command);
  start = Clock::now();
  const codec::ExchangeResult result = codec::exchange(host.host, *command, 0, transport);
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reply);
  EXPECT_EQ(result.error, "the device did not answer");

  // Serving goes on: the right identity is answered.
  host.set("device_id", std::int64_t{0x12D687});
  EXPECT_TRUE(codec::exchange(host.host, *command, 0, transport).succeeded());

  device.addFaults("silent:1");
  auto quick = client(200ms);
  start = Clock::now();
  EXPECT_EQ(quick.exchange(request(device.uniqueAddress(), 1)), std::nullopt);
  EXPECT_GE(Clock::now() - start, 200ms);
}

std::string protocolName(const ::testing::TestParamInfo<Protocol>& info) { return std::string(name(info.param)); }

INSTANTIATE_TEST_SUITE_P(Protocols, HartIpSockets, ::testing::Values(Protocol::Tcp, Protocol::Udp), protocolName);
INSTANTIATE_TEST_SUITE_P(Protocols, HartIpTcpLimits, ::testing::Values(Protocol::Tcp), protocolName);
INSTANTIATE_TEST_SUITE_P(Protocols, HartIpClientChecks, ::testing::Values(Protocol::Tcp, Protocol::Udp), protocolName);
INSTANTIATE_TEST_SUITE_P(Protocols, HartIpDevice, ::testing::Values(Protocol::Tcp, Protocol::Udp), protocolName);

}  // namespace

// Test names and ctest listings show the protocol by name.
void PrintTo(Protocol protocol, std::ostream* out) { *out << name(protocol); }

}  // namespace qvr::hartip
