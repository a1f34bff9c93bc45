// Hostile HART and HART-IP input for the fuzz tests: a seeded mutator of
// well-formed messages, the well-formed messages to start from, and a raw
// peer that sends any bytes to a HART-IP server and checks that whatever
// comes back is a whole, well-formed answer.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "hart/frame.hpp"
#include "hartip/message.hpp"
#include "hartip/socket.hpp"

namespace qvr::testing {

using hart::Bytes;

// Where a frame's byte count sits: after the delimiter, the address and the
// expansion bytes the delimiter announces.
inline std::size_t byteCountIndex(const Bytes& frame) {
  const std::uint8_t delimiter = frame.empty() ? 0 : frame[0];
  return 1 + ((delimiter & hart::kLongAddressBit) ? 5 : 1) + ((delimiter >> 5) & 0x03) + 1;
}

// Damages a well-formed message in one of several ways; which way and where
// come from the generator, so a seed gives the same inputs every run.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  std::size_t below(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
  Bytes randomBytes(std::size_t maxSize) {
    Bytes bytes(below(maxSize + 1));
    for (auto& b : bytes) b = byte();
    return bytes;
  }

  // countAt: where the message keeps a byte count worth lying about.
  // hartFrame: the message ends in a HART check byte, which half the time
  // is made right again after the damage so that it reaches past the
  // checksum test.
  Bytes mutate(Bytes message, std::optional<std::size_t> countAt, bool hartFrame) {
    switch (below(7)) {
      case 0:  // bit flips
        for (std::size_t n = 1 + below(3); n > 0 && !message.empty(); --n)
          message[below(message.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1:  // truncation
        message.resize(below(message.size() + 1));
        break;
      case 2:  // extension
        for (std::size_t n = 1 + below(8); n > 0; --n) message.push_back(byte());
        break;
      case 3:  // a byte count that lies
        if (countAt && *countAt < message.size()) message[*countAt] = byte();
        break;
      case 4:  // a byte replaced
        if (!message.empty()) message[below(message.size())] = byte();
        break;
      case 5:  // random bytes
        return randomBytes(message.size() + 8);
      default:  // the data bytes shortened or lengthened with the count kept true
        if (countAt && *countAt < message.size()) {
          const std::size_t start = *countAt + 1;
          const std::size_t end = hartFrame && !message.empty() ? message.size() - 1 : message.size();
          Bytes data(message.begin() + static_cast<std::ptrdiff_t>(std::min(start, end)),
                     message.begin() + static_cast<std::ptrdiff_t>(end));
          if (below(2) == 0) {
            data.resize(below(data.size() + 1));
          } else {
            for (std::size_t n = 1 + below(6); n > 0; --n) data.push_back(byte());
          }
          message.resize(start);
          message.insert(message.end(), data.begin(), data.end());
          if (hartFrame) message[*countAt] = static_cast<std::uint8_t>(data.size());
          if (hartFrame) message.push_back(0);
        }
        break;
    }
    if (hartFrame && !message.empty() && below(2) == 0) {
      message.back() = hart::longitudinalParity(std::span(message).first(message.size() - 1));
    }
    return message;
  }

  Bytes mutateFrame(const Bytes& frame) { return mutate(frame, byteCountIndex(frame), true); }

 private:
  std::mt19937 random_;
};

// The low byte of a HART-IP header's byte count.
inline constexpr std::size_t kHartIpByteCountAt = 6;

// Well-formed requests of every service, the PDUs carrying real requests
// to the device at `device` (command 0 goes to polling address 0). The
// first is the session initiate, asking for `inactivity`.
inline std::vector<Bytes> hartIpSeedMessages(const hart::UniqueAddress& device, std::chrono::milliseconds inactivity) {
  using hartip::MessageId;
  using hartip::MessageType;
  std::vector<Bytes> seeds{
      hartip::encodeMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1,
                            hartip::encodeSessionParameters({1, inactivity})),
      hartip::encodeMessage(MessageType::Request, MessageId::KeepAlive, 0, 2),
      hartip::encodeMessage(MessageType::Request, MessageId::SessionClose, 0, 3),
  };
  for (const int command : {0, 3, 13, 48}) {
    const Bytes frame =
        command == 0
            ? hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0))
            : hart::buildFrame(hart::longFrame(hart::FrameType::Request, device, static_cast<std::uint8_t>(command)));
    seeds.push_back(hartip::encodeMessage(MessageType::Request, MessageId::TokenPassingPdu, 0,
                                          static_cast<std::uint16_t>(10 + command), frame));
  }
  return seeds;
}

// A peer sending raw bytes; it drains what comes back, checks that each
// answer is a whole, well-formed HART-IP answer and keeps the answers of
// the last drain.
class RawPeer {
 public:
  using Clock = std::chrono::steady_clock;

  RawPeer(hartip::Protocol protocol, std::uint16_t port)
      : protocol_(protocol), socket_(hartip::net::connectTo({"127.0.0.1", port}, protocol)) {}

  // False when the server has closed the connection.
  bool send(std::span<const std::uint8_t> bytes) { return hartip::net::sendAll(socket_.fd(), bytes); }

  // Takes what arrives within the wait, or until an answer whose sequence
  // number is `until` has come; false when the server closed.
  bool drain(std::chrono::milliseconds wait, std::optional<std::uint16_t> until = std::nullopt) {
    received.clear();
    const auto deadline = Clock::now() + wait;
    while (hartip::net::waitReadable(socket_.fd(), -1, deadline) == hartip::net::Ready::Data) {
      std::uint8_t buffer[2048];
      const ssize_t n = ::recv(socket_.fd(), buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      if (protocol_ == hartip::Protocol::Udp) {
        take(Bytes(buffer, buffer + n));
      } else {
        pending_.insert(pending_.end(), buffer, buffer + n);
        while (const auto header = hartip::decodeHeader(pending_)) {
          if (header->byteCount < hartip::kHeaderSize) {
            ADD_FAILURE() << "answer with byte count " << header->byteCount;
            return false;
          }
          if (pending_.size() < header->byteCount) break;
          take(Bytes(pending_.begin(), pending_.begin() + header->byteCount));
          pending_.erase(pending_.begin(), pending_.begin() + header->byteCount);
        }
      }
      if (until && !received.empty() && hartip::decodeHeader(received.back())->sequenceNumber == *until) break;
    }
    return true;
  }

  int answers = 0;
  std::vector<Bytes> received;  // the answers of the last drain, in order

 private:
  void take(Bytes message) {
    ++answers;
    SCOPED_TRACE(::testing::PrintToString(message));
    EXPECT_EQ(hartip::checkFraming(message), hartip::FramingFault::None);
    const auto header = hartip::decodeHeader(message);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, hartip::kVersion);
    EXPECT_TRUE(header->is(hartip::MessageType::Response) || header->is(hartip::MessageType::Error) ||
                header->is(hartip::MessageType::Nak))
        << "message type " << int{header->messageType};
    received.push_back(std::move(message));
  }

  hartip::Protocol protocol_;
  hartip::net::Socket socket_;
  Bytes pending_;
};

}  // namespace qvr::testing
