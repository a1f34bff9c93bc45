// Hostile HART-IP input into `qvrdd serve` running as a child process, over
// loopback TCP and UDP: seeded mutations of well-formed requests, random
// bytes, partial messages and abandoned connections, a bounded number of
// messages within a time limit. The server must stay up, answer only with
// well-formed HART-IP answers (an error for what it cannot take, or
// nothing), still serve a proper session afterwards and stop cleanly on
// SIGTERM. The limits and log level given to it are checked from outside
// too. The child dies with the test if the test dies first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "hart/frame.hpp"
#include "hartip/endpoint.hpp"
#include "hartip/message.hpp"
#include "simulator/simulator.hpp"
#include "support/hartip_fuzz.hpp"

namespace qvr {
namespace {

using namespace std::chrono_literals;
using hart::Bytes;
using hartip::MessageId;
using hartip::MessageType;
using hartip::Protocol;
using testing::Mutator;
using testing::RawPeer;
using Clock = std::chrono::steady_clock;

// `qvrdd serve --port 0` in a child process, with more options if given;
// the port is the one it says it serves on. The destructor always ends it.
class ServeProcess {
 public:
  explicit ServeProcess(Protocol protocol, const std::vector<std::string>& options = {}) {
    std::vector<const char*> argv{QVRDD_PATH, "serve", "--port", "0", protocol == Protocol::Udp ? "--udp" : "--tcp"};
    for (const auto& option : options) argv.push_back(option.c_str());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(126);
      ::dup2(pipeFds[1], 2);  // the copy keeps no close-on-exec
      ::execv(QVRDD_PATH, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    errFd_ = pipeFds[0];
    if (pid_ < 0) return;
    const std::regex serving(R"(on 127\.0\.0\.1:(\d+))");
    const auto deadline = Clock::now() + 10s;
    std::smatch m;
    while (port_ == 0 && readSome(deadline))
      if (std::regex_search(err_, m, serving)) port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
  }
  ~ServeProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (errFd_ >= 0) ::close(errFd_);
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& errorOutput() const { return err_; }

  bool alive() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    ended_ = true;
    return false;
  }

  // SIGTERM, then the exit code (-1 for a signal) within the time limit;
  // nothing when it did not end.
  std::optional<int> terminate(std::chrono::milliseconds limit) {
    if (!alive()) return std::nullopt;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        while (readSome(Clock::now() + 100ms)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  // Appends what the child writes to standard error; false at its end or
  // when nothing came before the deadline.
  bool readSome(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{errFd_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(errFd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int errFd_ = -1;
  bool ended_ = false;
  std::uint16_t port_ = 0;
  std::string err_;
};

bool isSuccess(const hartip::Header& answer) {
  return answer.is(MessageType::Response) &&
         (answer.status == hartip::status::kSuccess || answer.status == hartip::status::kSetToNearestValue);
}

// What the server may answer to one whole datagram: a NAK for a byte count
// that disagrees with the datagram, nothing for what is not a request, a
// success only for a request it can take, and for a PDU a success only
// when the body is a HART request the device answered with a reply frame.
void expectFittingAnswer(const Bytes& sent, const Bytes& answer) {
  SCOPED_TRACE("sent " + ::testing::PrintToString(sent) + " answer " + ::testing::PrintToString(answer));
  const auto request = hartip::decodeHeader(sent);
  ASSERT_TRUE(request) << "answer to fewer bytes than a header";
  const auto header = hartip::decodeHeader(answer);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->sequenceNumber, request->sequenceNumber);
  EXPECT_EQ(header->messageId, request->messageId);
  if (hartip::checkFraming(sent) != hartip::FramingFault::None) {
    EXPECT_TRUE(header->is(MessageType::Nak)) << "a message whose byte count is wrong was taken";
    return;
  }
  EXPECT_TRUE(request->is(MessageType::Request)) << "answered a message that is not a request";
  const bool known = request->is(MessageId::SessionInitiate) || request->is(MessageId::SessionClose) ||
                     request->is(MessageId::KeepAlive) || request->is(MessageId::TokenPassingPdu);
  if (!known) {
    EXPECT_TRUE(header->is(MessageType::Nak)) << "an unknown service was not refused";
  }
  if (!isSuccess(*header)) return;
  EXPECT_TRUE(request->version == hartip::kVersion) << "a foreign version was served";
  if (request->is(MessageId::TokenPassingPdu)) {
    const hart::FrameParseResult frame =
        hart::parseFrame(std::span(sent).subspan(hartip::kHeaderSize, request->byteCount - hartip::kHeaderSize));
    EXPECT_TRUE(frame && frame.frame->type == hart::FrameType::Request) << "a PDU without a HART request was answered";
    const hart::FrameParseResult reply = hart::parseFrame(std::span(answer).subspan(hartip::kHeaderSize));
    ASSERT_TRUE(reply) << reply.message;
    EXPECT_EQ(reply.frame->type, hart::FrameType::Reply);
  }
}

// A proper session on a new connection: initiate, then command 0 to the
// device, answered with its identity; the session is closed.
// Session slots of closed TCP connections are given back a moment later,
// so a full house is retried for a while.
void expectProperSession(Protocol protocol, std::uint16_t port, const hart::UniqueAddress& device) {
  const auto deadline = Clock::now() + 3s;
  for (;;) {
    RawPeer peer(protocol, port);
    ASSERT_TRUE(peer.send(hartip::encodeMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1,
                                                hartip::encodeSessionParameters({1, 30s}))));
    ASSERT_TRUE(peer.drain(2s, 1));
    ASSERT_EQ(peer.received.size(), 1u) << "no answer to a session initiate";
    const auto initiated = hartip::decodeHeader(peer.received[0]);
    if (initiated->status == hartip::status::kAllSessionsInUse && Clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      continue;
    }
    ASSERT_TRUE(isSuccess(*initiated)) << "session initiate status " << int{initiated->status};

    // By the unique address: a mutated request that got through may have
    // moved the polling address.
    const Bytes identify = hart::buildFrame(hart::longFrame(hart::FrameType::Request, device, 0));
    ASSERT_TRUE(peer.send(hartip::encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 2, identify)));
    ASSERT_TRUE(peer.drain(2s, 2));
    ASSERT_EQ(peer.received.size(), 1u) << "no answer to command 0";
    const auto answered = hartip::decodeHeader(peer.received[0]);
    ASSERT_TRUE(isSuccess(*answered));
    const hart::FrameParseResult reply = hart::parseFrame(std::span(peer.received[0]).subspan(hartip::kHeaderSize));
    ASSERT_TRUE(reply) << reply.message;
    EXPECT_EQ(reply.frame->type, hart::FrameType::Reply);
    EXPECT_EQ(reply.frame->command, 0);
    EXPECT_EQ(reply.frame->uniqueAddress, device);
    const auto status = hart::replyStatus(reply.frame->data);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->responseCode, 0);

    peer.send(hartip::encodeMessage(MessageType::Request, MessageId::SessionClose, 0, 3));
    peer.drain(500ms, 3);
    return;
  }
}

// The limits and the log level given on the command line are the server's.
TEST(ServeLimits, TheOptionsReachTheServerAndItsLog) {
  ServeProcess server(Protocol::Tcp, {"--max-connections", "1", "--initiate-timeout", "0.2", "--log-level", "info"});
  ASSERT_NE(server.port(), 0) << "qvrdd serve did not start:\n" << server.errorOutput();
  RawPeer silent(Protocol::Tcp, server.port());
  std::this_thread::sleep_for(50ms);  // accepted by now
  RawPeer over(Protocol::Tcp, server.port());
  EXPECT_FALSE(over.drain(1s)) << "a second connection stayed open";
  const auto start = Clock::now();
  EXPECT_FALSE(silent.drain(1s)) << "a connection without a session stayed open";
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(server.terminate(2s), 0);
  for (const std::string expected :
       {"info: connection from 127.0.0.1", "refused: 1 connections open", "no session initiated within 200 ms"})
    EXPECT_NE(server.errorOutput().find(expected), std::string::npos) << expected << " in:\n" << server.errorOutput();
}

class ServeFuzz : public ::testing::TestWithParam<Protocol> {};

TEST_P(ServeFuzz, HostileMessagesAreAnsweredWithAnErrorOrDroppedAndTheServerKeepsServing) {
  const Protocol protocol = GetParam();
  const bool udp = protocol == Protocol::Udp;
  ServeProcess server(protocol);
  ASSERT_NE(server.port(), 0) << "qvrdd serve did not start:\n" << server.errorOutput();
  const hart::UniqueAddress device = simulator::Simulator().uniqueAddress();
  expectProperSession(protocol, server.port(), device);
  if (HasFatalFailure()) return;

  // Abandoned UDP sessions end after a short inactivity; a UDP peer is a
  // session of its own, so their number stays below the server's limit.
  const std::vector<Bytes> seeds = testing::hartIpSeedMessages(device, 300ms);
  // Bounded both ways: a number of messages, and a time limit in case the
  // machine is slow (the sanitizer build).
  constexpr int kMessages = 400;
  constexpr int kPeers = 10;
  const auto timeLimit = Clock::now() + 6s;
  Mutator mutator(udp ? 23u : 19u);
  int sent = 0, answers = 0, judged = 0, connections = 0;
  std::uint16_t sequence = 100;
  while (sent < kMessages && connections < (udp ? kPeers : kMessages) && Clock::now() < timeLimit) {
    ASSERT_TRUE(server.alive()) << "the server died after " << sent << " messages:\n" << server.errorOutput();
    RawPeer peer(protocol, server.port());
    ++connections;
    // Most peers start with a proper session, so that mutated PDUs reach
    // the device.
    if (mutator.below(4) != 0) {
      peer.send(seeds.front());
      peer.drain(100ms, 1);
    }
    // Now and then a TCP peer leaves half a message behind and goes.
    if (!udp && mutator.below(8) == 0) {
      const Bytes& seed = seeds[mutator.below(seeds.size())];
      peer.send(std::span(seed).first(1 + mutator.below(seed.size() - 1)));
      ++sent;
      continue;
    }
    const int perPeer = udp ? kMessages / kPeers : 20;
    bool open = true;
    for (int k = 0; k < perPeer && open && sent < kMessages && Clock::now() < timeLimit; ++k, ++sent) {
      const Bytes& seed = seeds[mutator.below(seeds.size())];
      Bytes message = seed;
      if (seed.size() > hartip::kHeaderSize && mutator.below(3) == 0) {
        // A true header around a damaged HART frame.
        const Bytes frame = mutator.mutateFrame(Bytes(seed.begin() + hartip::kHeaderSize, seed.end()));
        if (frame.size() <= hartip::kMaxBodySize)
          message = hartip::encodeMessage(MessageType::Request, seed[2], 0, sequence, frame);
      } else if (mutator.below(5) != 0) {
        message[4] = static_cast<std::uint8_t>(sequence >> 8);
        message[5] = static_cast<std::uint8_t>(sequence);
        message = mutator.mutate(message, testing::kHartIpByteCountAt, false);
      }
      ++sequence;
      if (!peer.send(message)) break;
      const auto header = hartip::decodeHeader(message);
      open = peer.drain(udp ? 15ms : 5ms, header ? std::optional(header->sequenceNumber) : std::nullopt);
      // A datagram is one whole message, so its answer can be judged
      // against it; on a stream a damaged byte count runs into the next
      // message, so only the answers' own form is checked there.
      if (udp) {
        for (const Bytes& answer : peer.received) {
          if (const auto h = hartip::decodeHeader(answer); header && h->sequenceNumber == header->sequenceNumber) {
            expectFittingAnswer(message, answer);
            ++judged;
          }
        }
      }
      if (HasFatalFailure()) return;
    }
    peer.drain(20ms);
    answers += peer.answers;
    if (udp) peer.send(hartip::encodeMessage(MessageType::Request, MessageId::SessionClose, 0, 0));
  }
  std::printf("qvrdd serve %s: %d messages over %d connections, %d answers (%d judged against their request)\n",
              udp ? "udp" : "tcp", sent, connections, answers, judged);
  EXPECT_GE(sent, 100) << "too few messages went out within the time limit";
  EXPECT_GT(answers, 0);
  if (udp) {
    EXPECT_GT(judged, 0) << "no answer could be told apart by its sequence number";
  }

  ASSERT_TRUE(server.alive()) << "the server died:\n" << server.errorOutput();
  expectProperSession(protocol, server.port(), device);
  const std::optional<int> exit = server.terminate(5s);
  ASSERT_TRUE(exit) << "qvrdd serve did not stop on SIGTERM";
  EXPECT_EQ(*exit, 0) << server.errorOutput();
  EXPECT_NE(server.errorOutput().find("qvrdd: stopped"), std::string::npos) << server.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Protocols, ServeFuzz, ::testing::Values(Protocol::Tcp, Protocol::Udp),
                         [](const auto& info) { return info.param == Protocol::Tcp ? "Tcp" : "Udp"; });

}  // namespace
}  // namespace qvr
