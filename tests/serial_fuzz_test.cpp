// Hostile bytes on the serial line: the frame finder over random, mutated
// and split streams (from fixed seeds, so a failure repeats), and `qvrdd
// serve --pty` fed junk, which must still answer the next good request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "hart/frame.hpp"
#include "serial/frame_finder.hpp"
#include "support/hartip_fuzz.hpp"
#include "support/serve_pty.hpp"

namespace qvr {
namespace {

using namespace std::chrono_literals;
using hart::Bytes;
using testing::Mutator;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSeeds[] = {1, 2026, 0xC0FFEE};

const std::vector<Bytes>& goodFrames() {
  static const std::vector<Bytes> frames{
      hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0)),
      hart::buildFrame(hart::longFrame(hart::FrameType::Reply, hart::makeUniqueAddress(0x9A, 0x0F, 0x123456), 174,
                                       hart::replyData(0, 0x40, Bytes{0, 36, 0xFF, 0xFF, 0xFF, 3}))),
      [] {
        hart::Frame frame =
            hart::longFrame(hart::FrameType::Burst, hart::makeUniqueAddress(1, 2, 3), 3, Bytes(26, 0xFF));
        frame.burstMode = true;
        frame.expansion = {0xAA};
        return hart::buildFrame(frame);
      }(),
      hart::buildFrame(hart::shortFrame(hart::FrameType::Reply, 63, 0, Bytes(255, 0xFF))),
  };
  return frames;
}

// Scans as a receiver does: bytes arrive in chunks, every frame found is
// taken, what the finder says may go is dropped. The frames found, in order.
std::vector<Bytes> scanInChunks(const Bytes& stream, std::mt19937& rng, bool whole) {
  std::vector<Bytes> frames;
  Bytes buffer;
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::size_t chunk = whole ? stream.size() : std::uniform_int_distribution<std::size_t>(1, 40)(rng);
    const std::size_t end = std::min(stream.size(), at + chunk);
    buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                  stream.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
    for (;;) {
      const auto found = serial::findFrame(buffer);
      EXPECT_LE(found.consumed, buffer.size());
      if (found.kind == serial::Found::Kind::Frame) {
        const auto bytes = found.bytes(buffer);
        EXPECT_TRUE(found.parsed);
        EXPECT_GE(found.preambles, serial::kStartPreambles);
        // What was taken is exactly a frame's own bytes.
        EXPECT_EQ(hart::buildFrame(*found.parsed.frame), Bytes(bytes.begin(), bytes.end()));
        frames.emplace_back(bytes.begin(), bytes.end());
      } else if (found.kind == serial::Found::Kind::Garbled) {
        EXPECT_FALSE(found.parsed.message.empty());
      }
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(found.consumed));
      if (found.kind == serial::Found::Kind::None || found.kind == serial::Found::Kind::Incomplete) break;
    }
  }
  return frames;
}

TEST(SerialFuzz, SplitStreamsGiveTheSameFramesAsWholeOnes) {
  int found = 0;
  for (const std::uint32_t seed : kSeeds) {
    Mutator mutator(seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
      Bytes stream;
      const int pieces = static_cast<int>(mutator.below(8)) + 1;
      for (int p = 0; p < pieces; ++p) {
        switch (mutator.below(3)) {
          case 0:
            stream.insert(stream.end(), mutator.below(40), 0xFF);
            for (std::size_t i = mutator.below(30); i > 0; --i) stream.push_back(static_cast<std::uint8_t>(rng()));
            break;
          case 1: {
            const Bytes& frame = goodFrames()[mutator.below(goodFrames().size())];
            stream.insert(stream.end(), mutator.below(20), 0xFF);
            const Bytes mutated = mutator.mutateFrame(frame);
            stream.insert(stream.end(), mutated.begin(), mutated.end());
            break;
          }
          default: {
            const Bytes& frame = goodFrames()[mutator.below(goodFrames().size())];
            stream.insert(stream.end(), 2 + mutator.below(19), 0xFF);
            stream.insert(stream.end(), frame.begin(), frame.end());
          }
        }
      }
      SCOPED_TRACE(::testing::PrintToString(stream));
      const auto whole = scanInChunks(stream, rng, true);
      EXPECT_EQ(scanInChunks(stream, rng, false), whole);
      found += static_cast<int>(whole.size());
    }
  }
  EXPECT_GT(found, 0);
}

// Junk that holds no 0xFF cannot start a message: every good frame placed
// between such junk is found, in order, and nothing else.
TEST(SerialFuzz, EveryGoodFrameBetweenJunkIsFound) {
  for (const std::uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
      Bytes stream;
      std::vector<Bytes> placed;
      for (int p = std::uniform_int_distribution<int>(1, 6)(rng); p > 0; --p) {
        for (int i = std::uniform_int_distribution<int>(0, 25)(rng); i > 0; --i)
          stream.push_back(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 0xFE)(rng)));
        const Bytes& frame = goodFrames()[rng() % goodFrames().size()];
        stream.insert(stream.end(), std::uniform_int_distribution<std::size_t>(2, 20)(rng), 0xFF);
        stream.insert(stream.end(), frame.begin(), frame.end());
        placed.push_back(frame);
      }
      EXPECT_EQ(scanInChunks(stream, rng, false), placed) << ::testing::PrintToString(stream);
    }
  }
}

// `qvrdd serve --pty` takes every kind of junk and answers the good request
// that follows it at once.
TEST(SerialFuzz, ServeAnswersTheNextGoodRequestAfterJunk) {
  testing::ServePty served({});
  ASSERT_FALSE(served.path().empty());
  const int fd = ::open(served.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
  const Bytes request = hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0));
  // Junk is made of another request, so that what it may draw is not
  // taken for the reply to the good one.
  const Bytes other =
      hart::buildFrame(hart::longFrame(hart::FrameType::Request, hart::makeUniqueAddress(0x9A, 0x0F, 1), 1));
  Mutator mutator(7);
  std::mt19937 rng(7);
  int answered = 0;
  const int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    Bytes junk;
    for (int p = 0; p < 4; ++p) {
      if (mutator.below(2) == 0) {
        junk.insert(junk.end(), mutator.below(6), 0xFF);
        const Bytes mutated = mutator.mutateFrame(other);
        junk.insert(junk.end(), mutated.begin(), mutated.end());
      } else {
        for (std::size_t i = mutator.below(60); i > 0; --i) junk.push_back(static_cast<std::uint8_t>(rng()));
      }
    }
    Bytes wire = junk;
    wire.insert(wire.end(), 5, 0xFF);
    wire.insert(wire.end(), request.begin(), request.end());
    ::tcflush(fd, TCIFLUSH);
    ASSERT_EQ(::write(fd, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    // The reply to the good request, among what junk may have drawn.
    Bytes got;
    bool replied = false;
    const auto until = Clock::now() + 2s;
    while (!replied && Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
      for (;;) {
        const auto found = serial::findFrame(got);
        if (found.kind == serial::Found::Kind::Frame && found.parsed.frame->type == hart::FrameType::Reply &&
            found.parsed.frame->command == 0 && !found.parsed.frame->longAddress)
          replied = true;
        got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(found.consumed));
        if (found.kind == serial::Found::Kind::None || found.kind == serial::Found::Kind::Incomplete) break;
      }
    }
    if (replied) ++answered;
    EXPECT_TRUE(replied) << "round " << round << ": " << ::testing::PrintToString(junk);
    // What the junk drew is no reply to the next round's request.
    std::this_thread::sleep_for(60ms);
  }
  EXPECT_EQ(answered, rounds);
  ::close(fd);
  EXPECT_EQ(served.stop(), 0);
}

}  // namespace
}  // namespace qvr
