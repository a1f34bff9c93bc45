// The host's line to a device: requests without a valid answer go again,
// a device that never answers or a transport that fails is lost, and a lost
// line refuses every request at once until it is made again.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "hart/frame.hpp"
#include "session/link.hpp"

namespace {

using qvr::hart::Bytes;
using qvr::session::ConnectionLost;
using qvr::session::Link;

// A transport that answers from a script: a frame, nothing, garbage, or a
// failure; it counts the requests it was given.
struct Scripted final : qvr::hart::Transport {
  enum class Answer { Frame, Nothing, Garbled, Fail };
  std::deque<Answer> script;
  int requests = 0;
  std::optional<Bytes> exchange(std::span<const std::uint8_t>) override {
    ++requests;
    const Answer a = script.empty() ? Answer::Frame : script.front();
    if (!script.empty()) script.pop_front();
    switch (a) {
      case Answer::Frame:
        return qvr::hart::buildFrame(qvr::hart::shortFrame(qvr::hart::FrameType::Reply, 0, 0, {0, 0}));
      case Answer::Nothing:
        return std::nullopt;
      case Answer::Garbled: {
        Bytes frame = qvr::hart::buildFrame(qvr::hart::shortFrame(qvr::hart::FrameType::Reply, 0, 0, {0, 0}));
        frame.back() ^= 0xFF;  // the check byte no longer checks
        return frame;
      }
      case Answer::Fail:
        throw std::runtime_error("connection reset");
    }
    return std::nullopt;
  }
};

using A = Scripted::Answer;
const Bytes kRequest = {0x02, 0x80, 0x00, 0x00, 0x82};

struct Fixture {
  Scripted* transport = nullptr;
  int opened = 0;
  std::deque<A> nextScript;
  Link link;
  explicit Fixture(std::deque<A> script, int retries = 3)
      : nextScript(std::move(script)),
        link(
            [this]() -> std::unique_ptr<qvr::hart::Transport> {
              ++opened;
              auto t = std::make_unique<Scripted>();
              t->script = nextScript;
              transport = t.get();
              return t;
            },
            retries) {}
};

TEST(Link, RetriesUntilAValidFrameComesBack) {
  struct Case {
    std::deque<A> script;
    int retries;
    int requests;  // sent in all
    bool answered;
  };
  const Case cases[] = {
      {{A::Frame}, 3, 1, true},
      {{A::Nothing, A::Garbled, A::Frame}, 3, 3, true},
      {{A::Nothing, A::Nothing, A::Nothing, A::Frame}, 3, 4, true},
      {{A::Nothing, A::Nothing, A::Nothing, A::Nothing, A::Frame}, 3, 4, false},
      {{A::Garbled, A::Frame}, 0, 1, false},
  };
  for (const auto& c : cases) {
    Fixture f(c.script, c.retries);
    const auto reply = f.link.exchange(kRequest);
    EXPECT_EQ(reply.has_value(), c.answered) << c.requests;
    EXPECT_EQ(f.transport->requests, c.requests);
    EXPECT_EQ(f.link.lost(), !c.answered);
    if (!c.answered) {
      EXPECT_NE(f.link.lastError().find(std::to_string(c.requests)), std::string::npos);
    }
  }
}

TEST(Link, ALostLineRefusesAtOnceUntilItIsMadeAgain) {
  Fixture f({A::Nothing, A::Nothing, A::Nothing, A::Nothing});
  EXPECT_FALSE(f.link.exchange(kRequest));
  const int sent = f.transport->requests;
  EXPECT_THROW(f.link.exchange(kRequest), ConnectionLost);
  EXPECT_EQ(f.transport->requests, sent);  // nothing more went to the device

  f.nextScript = {};
  EXPECT_TRUE(f.link.reopen());
  EXPECT_EQ(f.opened, 2);
  EXPECT_FALSE(f.link.lost());
  EXPECT_TRUE(f.link.lastError().empty());
  EXPECT_TRUE(f.link.exchange(kRequest));
}

TEST(Link, ATransportFailureLosesTheLineWithoutRetrying) {
  Fixture f({A::Fail, A::Frame});
  try {
    f.link.exchange(kRequest);
    ADD_FAILURE() << "no failure reported";
  } catch (const ConnectionLost& e) {
    EXPECT_NE(std::string(e.what()).find("connection reset"), std::string::npos) << e.what();
  }
  EXPECT_EQ(f.transport->requests, 1);
  EXPECT_TRUE(f.link.lost());
}

TEST(Link, ALineThatCannotBeMadeAgainStaysLost) {
  bool fail = false;
  Link link(
      [&]() -> std::unique_ptr<qvr::hart::Transport> {
        if (fail) throw std::runtime_error("no server at 127.0.0.1:5094");
        auto t = std::make_unique<Scripted>();
        t->script = {A::Fail};
        return t;
      },
      3);
  EXPECT_THROW(link.exchange(kRequest), ConnectionLost);
  fail = true;
  EXPECT_FALSE(link.reopen());
  EXPECT_TRUE(link.lost());
  EXPECT_NE(link.lastError().find("no server"), std::string::npos);
  EXPECT_THROW(link.exchange(kRequest), ConnectionLost);
}

}  // namespace
