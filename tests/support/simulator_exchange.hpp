// A host's side of exchanges with the device simulator in tests: request
// frames built and replies parsed with the HART frame library.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <span>

#include "hart/encoding.hpp"
#include "hart/frame.hpp"
#include "simulator/simulator.hpp"
#include "support/settings.hpp"

namespace qvr::testing {

namespace hart = qvr::hart;
using Bytes = hart::Bytes;

struct Reply {
  std::uint8_t code = 0;
  std::uint8_t status = 0;
  Bytes payload;
};

inline Bytes u16(int index) { return {static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)}; }
inline Bytes f32(float value) {
  Bytes out;
  hart::appendFloat(out, value);
  return out;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline float floatAt(const Bytes& payload, std::size_t offset) {
  return hart::decodeFloat(std::span(payload).subspan(offset, 4));
}

// The first code of each role in the settings.
inline int userCode() { return static_cast<int>(support::accessCodes()->user.front()); }
inline int serviceCode() { return static_cast<int>(support::accessCodes()->service.front()); }
inline int debugCode() { return static_cast<int>(support::accessCodes()->debug.front()); }

// Response codes of the device.
constexpr int kOk = 0, kInvalidSelection = 2, kTooHigh = 3, kTooLow = 4, kTooFewBytes = 5, kDeviceError = 6,
              kWriteProtected = 7, kNearest = 8, kInvalidValue = 9, kMultidrop = 11, kAccessRestricted = 16;

class SimulatorExchange : public ::testing::Test {
 protected:
  simulator::Simulator sim;

  // One long-frame exchange with the device; nothing when it stays silent.
  std::optional<Reply> send(std::uint8_t command, Bytes data = {}, bool primary = true) {
    hart::Frame frame = hart::longFrame(hart::FrameType::Request, sim.uniqueAddress(), command, std::move(data));
    frame.primaryMaster = primary;
    return exchange(hart::buildFrame(frame));
  }
  std::optional<Reply> exchange(const Bytes& request) {
    const auto answer = sim.answer(request);
    if (!answer) return std::nullopt;
    const auto parsed = hart::parseFrame(*answer);
    EXPECT_TRUE(parsed) << parsed.message;
    if (!parsed) return std::nullopt;
    EXPECT_EQ(parsed.frame->type, hart::FrameType::Reply);
    const auto& data = parsed.frame->data;
    EXPECT_GE(data.size(), 2u);
    if (data.size() < 2) return std::nullopt;
    return Reply{data[0], data[1], Bytes(data.begin() + 2, data.end())};
  }
  // An exchange the device must answer.
  Reply must(std::uint8_t command, Bytes data = {}) {
    auto reply = send(command, std::move(data));
    if (!reply) ADD_FAILURE() << "no answer to command " << int(command);
    return reply.value_or(Reply{255, 0, {}});
  }
  Reply writeIndex(int index, const Bytes& value) { return must(175, u16(index) + value); }
  void unlock(int code) { ASSERT_EQ(writeIndex(0, u16(code)).code, kOk); }
};

}  // namespace qvr::testing
