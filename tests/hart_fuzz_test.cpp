// Hostile bytes at every place the HART stack reads them: reply frames into
// the frame parser and the host codec, request frames into the device
// simulator, and HART-IP messages into a running server over loopback. The
// inputs are real frames mutated (bit flips, truncations, extensions, wrong
// byte counts and checksums) or plain random bytes, from fixed seeds, so a
// failure repeats. Every outcome must be a clean error, a dropped frame or a
// well-formed answer, and the server must still serve a proper session
// afterwards.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "codec/client.hpp"
#include "hart/frame.hpp"
#include "hartip/client.hpp"
#include "hartip/message.hpp"
#include "hartip/server.hpp"
#include "hartip/socket.hpp"
#include "simulator/simulator.hpp"
#include "support/command_host.hpp"
#include "support/hartip_fuzz.hpp"

namespace qvr {
namespace {

using namespace std::chrono_literals;
using hart::Bytes;
using testing::Mutator;
using testing::RawPeer;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSeeds[] = {1, 2026, 0xC0FFEE};

// ---- the frame parser ----

TEST(HartFuzz, FrameParserGivesAFrameOrAnErrorForEveryInput) {
  const std::vector<Bytes> seeds{
      hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0)),
      hart::buildFrame(hart::longFrame(hart::FrameType::Reply, hart::makeUniqueAddress(0x9A, 0x0F, 0x123456), 13,
                                       hart::replyData(0, 0x40, Bytes(21, 0x55)))),
      [] {
        hart::Frame frame = hart::longFrame(hart::FrameType::Burst, hart::makeUniqueAddress(1, 2, 3), 3, Bytes(26, 7));
        frame.expansion = {0xAA, 0xBB};
        return hart::buildFrame(frame);
      }(),
      hart::buildFrame(hart::shortFrame(hart::FrameType::Reply, 63, 0, Bytes(255, 0xFF))),
  };
  int good = 0, bad = 0;
  for (const std::uint32_t seed : kSeeds) {
    Mutator mutator(seed);
    for (int i = 0; i < 4000; ++i) {
      const Bytes input = mutator.mutateFrame(seeds[mutator.below(seeds.size())]);
      const hart::FrameParseResult result = hart::parseFrame(input);
      SCOPED_TRACE(::testing::PrintToString(input));
      if (result) {
        ++good;
        ASSERT_TRUE(result.frame);
        EXPECT_TRUE(result.message.empty());
        // What was accepted is exactly what the frame's own bytes are.
        EXPECT_EQ(hart::buildFrame(*result.frame), input);
      } else {
        ++bad;
        EXPECT_FALSE(result.frame);
        EXPECT_FALSE(result.message.empty()) << hart::frameErrorName(result.error);
      }
    }
  }
  // Both outcomes were reached, so the inputs were neither all good nor all
  // garbage.
  EXPECT_GT(good, 0);
  EXPECT_GT(bad, 0);
}

// ---- the host codec over the device's own replies ----

class CodecFuzz : public ::testing::Test {
 protected:
  testing::CommandHost device;
  refhost::Host& host = device.host;
  simulator::Simulator sim;
  hart::InProcessTransport transport{sim};

  void SetUp() override {
    auto identify = codec::computeCommand(host, 0);
    ASSERT_TRUE(identify);
    const codec::ExchangeResult identified = codec::exchange(host, *identify, 0, transport);
    ASSERT_TRUE(identified.ok) << identified.error;
  }
};

TEST_F(CodecFuzz, DamagedRepliesAreRefusedOrTakenWhole) {
  // Commands with fixed, variable-width, text and float replies.
  const std::vector<int> numbers{0, 1, 2, 3, 12, 13, 15, 16, 48};
  int taken = 0, refused = 0;
  for (const int number : numbers) {
    auto command = codec::computeCommand(host, number);
    ASSERT_TRUE(command) << number;
    const hart::Frame request = codec::requestFrame(host, *command, 0);
    const auto reply = sim.answer(hart::buildFrame(request));
    ASSERT_TRUE(reply) << "no answer to command " << number;
    {
      codec::ExchangeResult result;
      codec::readReply(host, *command, 0, request, *reply, result);
      ASSERT_TRUE(result.ok) << "command " << number << ": " << result.error;
    }
    for (const std::uint32_t seed : kSeeds) {
      Mutator mutator(seed + static_cast<std::uint32_t>(number));
      for (int i = 0; i < 300; ++i) {
        const Bytes input = mutator.mutateFrame(*reply);
        SCOPED_TRACE("command " + std::to_string(number) + " reply " + ::testing::PrintToString(input));
        codec::ExchangeResult result;
        ASSERT_NO_THROW(codec::takeReply(host, *command, 0, request, input, result));
        if (result.ok) {
          ++taken;
          EXPECT_TRUE(result.error.empty());
          // Only a well-formed reply to this very request is taken.
          const hart::FrameParseResult parsed = hart::parseFrame(input);
          ASSERT_TRUE(parsed);
          EXPECT_EQ(parsed.frame->type, hart::FrameType::Reply);
          EXPECT_EQ(parsed.frame->command, request.command);
          EXPECT_EQ(parsed.frame->longAddress, request.longAddress);
        } else {
          ++refused;
          EXPECT_FALSE(result.error.empty());
        }
      }
    }
  }
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// ---- the device simulator ----

// Whether a request is one the device must answer: a well-formed request
// frame for its unique address (or command 11 to the broadcast address), or
// command 0 to its polling address.
bool addressedTo(const simulator::Simulator& sim, const hart::Frame& frame) {
  if (frame.type != hart::FrameType::Request) return false;
  if (!frame.longAddress) return frame.command == 0 && frame.pollingAddress == sim.pollingAddress();
  if (frame.uniqueAddress == sim.uniqueAddress()) return true;
  return frame.command == 11 && frame.uniqueAddress == hart::UniqueAddress{};
}

TEST(HartFuzz, SimulatorAnswersOnlyWellFormedRequestsAddressedToIt) {
  simulator::Simulator sim;
  const hart::UniqueAddress address = sim.uniqueAddress();
  // Reads and writes of every shape; the writes carry plausible data so
  // that mutations reach the command handlers.
  std::vector<Bytes> seeds{
      hart::buildFrame(hart::shortFrame(hart::FrameType::Request, sim.pollingAddress(), 0)),
      hart::buildFrame(hart::longFrame(hart::FrameType::Request, {}, 11, Bytes(6, 0x82))),
  };
  for (const int command : {0, 1, 2, 3, 12, 13, 15, 16, 48})
    seeds.push_back(
        hart::buildFrame(hart::longFrame(hart::FrameType::Request, address, static_cast<std::uint8_t>(command))));
  for (const auto& [command, size] : std::vector<std::pair<int, std::size_t>>{
           {6, 2}, {17, 24}, {18, 21}, {19, 3}, {22, 32}, {34, 4}, {35, 9}, {44, 1}, {59, 1}})
    seeds.push_back(hart::buildFrame(
        hart::longFrame(hart::FrameType::Request, address, static_cast<std::uint8_t>(command), Bytes(size, 0x20))));

  int answered = 0, dropped = 0;
  for (const std::uint32_t seed : kSeeds) {
    Mutator mutator(seed);
    for (int i = 0; i < 3000; ++i) {
      const Bytes input = mutator.mutateFrame(seeds[mutator.below(seeds.size())]);
      SCOPED_TRACE(::testing::PrintToString(input));
      const hart::FrameParseResult request = hart::parseFrame(input);
      const bool mine = request && addressedTo(sim, *request.frame);
      std::optional<Bytes> answer;
      ASSERT_NO_THROW(answer = sim.answer(input));
      if (!answer) {
        ++dropped;
        continue;
      }
      ++answered;
      EXPECT_TRUE(mine) << "answered a frame that is garbled or not addressed to the device";
      const hart::FrameParseResult reply = hart::parseFrame(*answer);
      ASSERT_TRUE(reply) << reply.message;
      EXPECT_EQ(reply.frame->type, hart::FrameType::Reply);
      if (request) {
        EXPECT_EQ(reply.frame->command, request.frame->command);
      }
      EXPECT_TRUE(hart::replyStatus(reply.frame->data));
    }
  }
  EXPECT_GT(answered, 0);
  EXPECT_GT(dropped, 0);
}

// ---- the HART-IP server ----

class ServerFuzz : public ::testing::TestWithParam<hartip::Protocol> {
 protected:
  simulator::Simulator sim;

  // Well-formed messages of every service, the PDU carrying real requests.
  std::vector<Bytes> seedMessages() const { return testing::hartIpSeedMessages(sim.uniqueAddress(), 60s); }
};

TEST_P(ServerFuzz, HostileMessagesAreAnsweredOrDroppedAndAProperSessionStillWorks) {
  const hartip::Protocol protocol = GetParam();
  hartip::ServerOptions options;
  options.port = 0;
  options.protocol = protocol;
  options.inactivityCloseTimeBound = 5s;
  hartip::Server server(sim, options);
  server.start();

  const std::vector<Bytes> seeds = seedMessages();
  const Bytes initiate = seeds.front();
  // Bounded both ways: a fixed number of messages, and a time limit in
  // case the machine is slow (the sanitizer build).
  constexpr int kMessages = 300;
  const auto timeLimit = Clock::now() + 8s;
  int sent = 0, connections = 0, answers = 0;
  Mutator mutator(protocol == hartip::Protocol::Tcp ? 7u : 11u);
  while (sent < kMessages && Clock::now() < timeLimit) {
    RawPeer peer(protocol, server.port());
    ++connections;
    // Half the connections start with a proper session, so that mutated
    // PDUs reach the device.
    if (mutator.below(2) == 0) {
      peer.send(initiate);
      peer.drain(20ms);
    }
    bool open = true;
    for (int k = 0; k < 20 && open && sent < kMessages; ++k, ++sent) {
      const Bytes& seed = seeds[mutator.below(seeds.size())];
      Bytes message = mutator.below(4) == 0 ? seed : mutator.mutate(seed, testing::kHartIpByteCountAt, false);
      // Some PDUs keep a true header around a damaged frame.
      if (mutator.below(4) == 0 && seed.size() > hartip::kHeaderSize) {
        const Bytes frame = mutator.mutateFrame(Bytes(seed.begin() + hartip::kHeaderSize, seed.end()));
        if (frame.size() <= hartip::kMaxBodySize)
          message =
              hartip::encodeMessage(hartip::MessageType::Request, seed[2], 0, static_cast<std::uint16_t>(k), frame);
      }
      open = peer.send(message) && peer.drain(protocol == hartip::Protocol::Udp ? 3ms : 5ms);
    }
    peer.drain(20ms);
    answers += peer.answers;
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf("hart-ip fuzz: %d messages over %d connections, %d answers\n", sent, connections, answers);
  EXPECT_GT(answers, 0);

  // Closed TCP connections give their sessions back; a UDP peer's session
  // may stay until it times out, which leaves room for one more.
  if (protocol == hartip::Protocol::Tcp) {
    const auto deadline = Clock::now() + 2s;
    while (server.sessionCount() > 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.sessionCount(), 0u);
  }

  hartip::ClientOptions clientOptions;
  clientOptions.protocol = protocol;
  clientOptions.keepAlive = false;
  hartip::ClientTransport client({"127.0.0.1", server.port()}, clientOptions);
  const auto reply =
      client.exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Request, sim.uniqueAddress(), 0)));
  ASSERT_TRUE(reply);
  const hart::FrameParseResult parsed = hart::parseFrame(*reply);
  ASSERT_TRUE(parsed) << parsed.message;
  EXPECT_EQ(parsed.frame->type, hart::FrameType::Reply);
  EXPECT_EQ(parsed.frame->command, 0);
  EXPECT_EQ(parsed.frame->uniqueAddress, sim.uniqueAddress());
  const auto identity = hart::replyStatus(parsed.frame->data);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->responseCode, 0);
  client.close();
  server.stop();
}

INSTANTIATE_TEST_SUITE_P(Protocols, ServerFuzz, ::testing::Values(hartip::Protocol::Tcp, hartip::Protocol::Udp),
                         [](const auto& info) { return info.param == hartip::Protocol::Tcp ? "Tcp" : "Udp"; });

}  // namespace
}  // namespace qvr
