// The serial HART line on pty pairs: the device string, the frame finder, the
// master's transport against a scripted device (what a reply must be to be
// taken), the port's failures, and the simulator served by `qvrdd serve
// --pty` reached through the transport and the session's link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hart/frame.hpp"
#include "serial/frame_finder.hpp"
#include "serial/line.hpp"
#include "serial/options.hpp"
#include "serial/port.hpp"
#include "serial/slave.hpp"
#include "serial/transport.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/link.hpp"
#include "session/variables.hpp"
#include "simulator/simulator.hpp"
#include "support/fixture.hpp"
#include "support/process.hpp"
#include "support/serve_pty.hpp"

namespace qvr {
namespace {

using namespace std::chrono_literals;
using hart::Bytes;
using Clock = std::chrono::steady_clock;
using testing::ServePty;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes preambles(std::size_t n) { return Bytes(n, 0xFF); }

// ---- the device string ----

TEST(SerialDeviceString, OptionsAndTheirDefaults) {
  const auto plain = serial::parseSerialDevice("serial:/dev/ttyUSB0");
  EXPECT_EQ(plain.path, "/dev/ttyUSB0");
  EXPECT_EQ(plain.pollingAddress, 0);
  EXPECT_TRUE(plain.primaryMaster);
  EXPECT_EQ(plain.preambles, 5u);
  EXPECT_EQ(plain.retries, 3);
  EXPECT_FALSE(plain.echo);
  EXPECT_EQ(plain.rts, serial::Rts::Auto);
  // The link quiet time of each master: 33 and 41 characters of 11 bits at 1200 baud.
  const auto ms = [](std::chrono::microseconds t) { return static_cast<double>(t.count()) / 1000.0; };
  EXPECT_NEAR(ms(plain.replyTimeout()), 302.5, 0.1);
  EXPECT_NEAR(ms(serial::parseSerialDevice("serial:/dev/x?master=secondary").replyTimeout()), 375.8, 0.1);

  const auto all = serial::parseSerialDevice(
      "serial:/dev/ttyACM0?address=63&master=secondary&preambles=20&rts=keyed&timeout=500&retries=0&echo=on"
      "&turnaround=4");
  EXPECT_EQ(all.path, "/dev/ttyACM0");
  EXPECT_EQ(all.pollingAddress, 63);
  EXPECT_FALSE(all.primaryMaster);
  EXPECT_EQ(all.preambles, 20u);
  EXPECT_EQ(all.rts, serial::Rts::Keyed);
  EXPECT_EQ(all.replyTimeout(), 500ms);
  EXPECT_EQ(all.retries, 0);
  EXPECT_TRUE(all.echo);
  EXPECT_EQ(all.turnaround, 4ms);
  EXPECT_EQ(serial::parseSerialDevice("serial:/dev/ttyS0?rts=inverted").rts, serial::Rts::Inverted);
}

TEST(SerialDeviceString, AWrongOptionOrValueIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"serial:/dev/x?address=64", "address=64"},
      {"serial:/dev/x?address=-1", "address=-1"},
      {"serial:/dev/x?master=tertiary", "master"},
      {"serial:/dev/x?preambles=4", "preambles=4"},
      {"serial:/dev/x?preambles=21", "preambles"},
      {"serial:/dev/x?rts=maybe", "rts=maybe"},
      {"serial:/dev/x?timeout=0", "timeout"},
      {"serial:/dev/x?timeout=1s", "timeout=1s"},
      {"serial:/dev/x?retries=x", "retries"},
      {"serial:/dev/x?echo=yes", "echo=yes"},
      {"serial:/dev/x?baud=9600", "baud"},
      {"serial:/dev/x?address", "address"},
      {"serial:", "port"},
      {"hart-ip://localhost", "serial:PATH"},
  };
  for (const auto& [device, named] : cases) {
    try {
      serial::parseSerialDevice(device);
      ADD_FAILURE() << device << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << device << ": " << e.what();
    }
  }
}

TEST(SerialLineModel, FaultsParseAndWrongOnesAreNamed) {
  serial::LineModel line;
  serial::addLineFaults(line, "line-noise:0.01,burst,echo,slow:40");
  EXPECT_DOUBLE_EQ(line.noiseRate, 0.01);
  EXPECT_TRUE(line.burst);
  EXPECT_TRUE(line.echo);
  EXPECT_EQ(line.slow, 40ms);
  serial::setLineSpeed(line, "1200");
  EXPECT_TRUE(line.paced);
  EXPECT_TRUE(serial::isLineFault("slow:5"));
  EXPECT_FALSE(serial::isLineFault("silent:3"));
  for (const char* bad : {"line-noise:2", "line-noise", "slow:-1", "burst:1", "hum", "echo,,burst"}) {
    serial::LineModel l;
    EXPECT_THROW(serial::addLineFaults(l, bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(serial::setLineSpeed(line, "9600"), std::invalid_argument);
}

// ---- the frame finder ----

const Bytes kRequest = hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0));

TEST(SerialFrameFinder, FindsTheFrameBehindPreamblesAndNoise) {
  struct Case {
    const char* what;
    Bytes bytes;
    serial::Found::Kind kind;
    std::size_t preambles = 0;
  };
  Bytes badCheck = kRequest;
  badCheck.back() ^= 0x01;
  const Case cases[] = {
      {"five preambles", concat({preambles(5), kRequest}), serial::Found::Kind::Frame, 5},
      {"two are enough", concat({preambles(2), kRequest}), serial::Found::Kind::Frame, 2},
      {"one is not", concat({preambles(1), kRequest}), serial::Found::Kind::None},
      {"noise first", concat({{0x00, 0x37, 0xFF, 0x02, 0x81}, preambles(3), kRequest}), serial::Found::Kind::Frame, 3},
      {"cut short", concat({preambles(5), Bytes(kRequest.begin(), kRequest.end() - 1)}),
       serial::Found::Kind::Incomplete},
      {"only preambles", preambles(7), serial::Found::Kind::None},
      {"wrong check byte", concat({preambles(5), badCheck}), serial::Found::Kind::Garbled},
      {"nothing", {}, serial::Found::Kind::None},
  };
  for (const auto& c : cases) {
    const auto found = serial::findFrame(c.bytes);
    EXPECT_EQ(found.kind, c.kind) << c.what;
    EXPECT_LE(found.consumed, c.bytes.size()) << c.what;
    if (c.kind == serial::Found::Kind::Frame) {
      EXPECT_EQ(found.preambles, c.preambles) << c.what;
      const auto taken = found.bytes(c.bytes);
      EXPECT_EQ(Bytes(taken.begin(), taken.end()), kRequest) << c.what;
      EXPECT_EQ(found.consumed, c.bytes.size()) << c.what;
    }
  }
  // Trailing preambles are kept: the next message may be starting.
  EXPECT_EQ(serial::findFrame(concat({{0x12, 0x34}, preambles(3)})).consumed, 2u);
}

TEST(SerialFrameFinder, AParityErrorGarblesTheFrameAndNoPreambleCountsWithOne) {
  const Bytes line = concat({preambles(5), kRequest});
  std::vector<std::uint8_t> errors(line.size(), 0);
  errors[6] = 1;  // the address byte
  const auto garbled = serial::findFrame(line, errors);
  EXPECT_EQ(garbled.kind, serial::Found::Kind::Garbled);
  EXPECT_TRUE(garbled.parityError);
  // A preamble with a parity error breaks the run: the good ones right
  // before the delimiter must still be two.
  std::fill(errors.begin(), errors.end(), 0);
  errors[3] = 1;
  EXPECT_EQ(serial::findFrame(line, errors).kind, serial::Found::Kind::None);
  errors[3] = 0;
  errors[2] = 1;
  const auto two = serial::findFrame(line, errors);
  EXPECT_EQ(two.kind, serial::Found::Kind::Frame);
  EXPECT_EQ(two.preambles, 2u);
}

TEST(SerialMarkDecoder, UndoesThePortsMarksAcrossReads) {
  serial::MarkDecoder decoder;
  std::vector<std::uint8_t> bytes, errors;
  const Bytes raw = {0xFF, 0xFF, 0x02, 0xFF, 0x00, 0x41, 0x80, 0xFF};
  decoder.decode(raw, bytes, errors);
  decoder.decode(Bytes{0xFF, 0xFF}, bytes, errors);  // 0xFF split across reads, then half of another
  decoder.decode(Bytes{0xFF}, bytes, errors);
  EXPECT_EQ(bytes, (Bytes{0xFF, 0x02, 0x41, 0x80, 0xFF, 0xFF}));
  EXPECT_EQ(errors, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
}

// ---- the master's transport against a scripted device ----

// A pty pair: the transport opens the terminal end by its path, the test
// plays the device on the other end.
class PtyPair {
 public:
  PtyPair() {
    char name[256] = {};
    int terminal = -1;
    if (::openpty(&device_, &terminal, name, nullptr, nullptr) != 0) return;
    path_ = name;
    ::close(terminal);
  }
  ~PtyPair() { closeDevice(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  const std::string& path() const { return path_; }
  int device() const { return device_; }
  void closeDevice() {
    if (device_ >= 0) ::close(device_);
    device_ = -1;
  }

  // Reads until a whole request frame came; the preambles it had and the frame.
  std::optional<std::pair<std::size_t, Bytes>> readRequest(std::chrono::milliseconds wait = 2000ms) {
    Bytes got;
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      const auto found = serial::findFrame(got);
      if (found.kind == serial::Found::Kind::Frame) {
        const auto frame = found.bytes(got);
        return std::make_pair(found.preambles, Bytes(frame.begin(), frame.end()));
      }
      pollfd p{device_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::uint8_t buf[256];
      const ssize_t n = ::read(device_, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return std::nullopt;
  }
  void write(const Bytes& bytes) { ASSERT_EQ(::write(device_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

 private:
  int device_ = -1;
  std::string path_;
};

Bytes identifyReply(std::uint8_t pollingAddress, bool primary, std::uint8_t requestPreambles) {
  hart::Frame frame = hart::shortFrame(
      hart::FrameType::Reply, pollingAddress, 0,
      hart::replyData(0, 0, Bytes{254, 0x9A, 0x0F, requestPreambles, 5, 4, 1, 0x08, 0x00, 0x12, 0x34, 0x56}));
  frame.primaryMaster = primary;
  return hart::buildFrame(frame);
}

TEST(SerialTransport, TakesOnlyTheReplyToItsRequest) {
  const Bytes reply = identifyReply(0, true, 5);
  Bytes badCheck = reply;
  badCheck.back() ^= 0x20;
  hart::Frame burst = hart::shortFrame(hart::FrameType::Burst, 0, 1, hart::replyData(0, 0, Bytes{45, 1, 2, 3, 4}));
  burst.burstMode = true;
  const Bytes burstFrame = hart::buildFrame(burst);
  const Bytes otherMaster = identifyReply(0, false, 5);
  const Bytes otherAddress = identifyReply(7, true, 5);
  const Bytes otherLong = hart::buildFrame(
      hart::longFrame(hart::FrameType::Reply, hart::makeUniqueAddress(0x9A, 15, 1), 0, hart::replyData(0, 0)));
  struct Case {
    const char* what;
    const char* options;
    // What the device end puts on the line after the request (its wire bytes).
    std::function<Bytes(const Bytes& wire)> line;
    std::chrono::milliseconds delay{0};
    bool taken;
  };
  const Case cases[] = {
      {"preambles and noise before the frame", "",
       [&](const Bytes&) {
         return concat({{0x00, 0x55, 0xFF, 0x06}, preambles(5), reply});
       },
       0ms, true},
      {"the reply in pieces", "",
       [&](const Bytes&) {
         return concat({preambles(5), reply});
       },
       0ms, true},
      {"wrong check byte", "",
       [&](const Bytes&) {
         return concat({preambles(5), badCheck});
       },
       0ms, false},
      {"a burst frame in between", "",
       [&](const Bytes&) {
         return concat({preambles(5), burstFrame, preambles(5), reply});
       },
       0ms, true},
      {"the echo of the request", "&echo=on",
       [&](const Bytes& wire) {
         return concat({wire, preambles(5), reply});
       },
       0ms, true},
      {"an echo the device string did not announce", "",
       [&](const Bytes& wire) {
         return concat({wire, preambles(5), reply});
       },
       0ms, true},
      {"the reply to the other master", "",
       [&](const Bytes&) {
         return concat({preambles(5), otherMaster});
       },
       0ms, false},
      {"the reply of another polling address", "",
       [&](const Bytes&) {
         return concat({preambles(5), otherAddress});
       },
       0ms, false},
      {"a long-frame reply to a short-frame request", "",
       [&](const Bytes&) {
         return concat({preambles(5), otherLong});
       },
       0ms, false},
      {"two preambles", "",
       [&](const Bytes&) {
         return concat({preambles(2), reply});
       },
       0ms, true},
      {"one preamble", "",
       [&](const Bytes&) {
         return concat({preambles(1), reply});
       },
       0ms, false},
      {"a reply too late", "",
       [&](const Bytes&) {
         return concat({preambles(5), reply});
       },
       300ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyPair pty;
    ASSERT_FALSE(pty.path().empty());
    auto transport = serial::open("serial:" + pty.path() + "?timeout=150" + c.options);
    std::thread device([&] {
      const auto request = pty.readRequest();
      ASSERT_TRUE(request);
      const Bytes wire = concat({preambles(request->first), request->second});
      std::this_thread::sleep_for(c.delay);
      const Bytes out = c.line(wire);
      if (std::string(c.what) == "the reply in pieces") {
        for (std::uint8_t b : out) {
          pty.write(Bytes{b});
          std::this_thread::sleep_for(1ms);
        }
      } else {
        pty.write(out);
      }
    });
    const auto got = transport->exchange(kRequest);
    device.join();
    if (c.taken) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, reply);
    } else {
      EXPECT_FALSE(got) << ::testing::PrintToString(*got);
    }
  }
}

// The preambles go out as the device asked in its command 0 reply, never
// fewer than the device string's count; the frame goes as the host built it.
TEST(SerialTransport, SendsThePreamblesTheDeviceAsksFor) {
  for (const auto& [given, asked, expected] : {std::tuple{"", 12, 12}, std::tuple{"?preambles=8", 6, 8}}) {
    PtyPair pty;
    auto transport =
        serial::open("serial:" + pty.path() + given + (std::string(given).empty() ? "?" : "&") + "timeout=150");
    std::size_t firstPreambles = 0, secondPreambles = 0;
    Bytes secondFrame;
    std::thread device([&] {
      auto first = pty.readRequest();
      ASSERT_TRUE(first);
      firstPreambles = first->first;
      pty.write(concat({preambles(5), identifyReply(0, true, static_cast<std::uint8_t>(asked))}));
      auto second = pty.readRequest();
      ASSERT_TRUE(second);
      secondPreambles = second->first;
      secondFrame = second->second;
      pty.write(concat({preambles(5), identifyReply(0, true, static_cast<std::uint8_t>(asked))}));
    });
    ASSERT_TRUE(transport->exchange(kRequest));
    ASSERT_TRUE(transport->exchange(kRequest));
    device.join();
    EXPECT_EQ(firstPreambles, std::string(given).empty() ? 5u : 8u) << given;
    EXPECT_EQ(secondPreambles, std::size_t(expected)) << given;
    EXPECT_EQ(secondFrame, kRequest);
    EXPECT_EQ(transport->preambles(), unsigned(expected));
  }
}

TEST(SerialTransport, APtyTakesNoParityNorModemLinesAndSaysSoOnce) {
  PtyPair pty;
  auto transport = serial::open("serial:" + pty.path() + "?rts=keyed");
  EXPECT_NE(transport->note().find("parity"), std::string::npos) << transport->note();
  EXPECT_NE(transport->note().find("RTS"), std::string::npos) << transport->note();
  EXPECT_NE(transport->note().find(pty.path()), std::string::npos) << transport->note();
  // Keyed RTS on a port without modem lines still sends.
  std::thread device([&] { EXPECT_TRUE(pty.readRequest()); });
  EXPECT_FALSE(transport->exchange(kRequest));
  device.join();
}

// Every byte value crosses a pty pair unchanged both ways, 0xFF runs
// included, whichever end is the device's.
TEST(SerialPort, EveryByteCrossesBothWays) {
  PtyPair pty;
  serial::Port terminal(pty.path());
  serial::Port device(::dup(pty.device()), "pty device end");
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  all.insert(all.end(), 7, 0xFF);
  all.insert(all.end(), {0xFF, 0x00, 0x41, 0xFF});
  for (auto [from, to] : {std::pair{&terminal, &device}, std::pair{&device, &terminal}}) {
    from->write(all);
    std::vector<std::uint8_t> got, errors;
    const auto until = Clock::now() + 2s;
    while (got.size() < all.size() && Clock::now() < until) to->read(50ms, got, errors);
    EXPECT_EQ(got, all) << (from == &terminal ? "terminal to device" : "device to terminal");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), 1), 0);
  }
}

// ---- the port's failures ----

TEST(SerialPort, FailuresNameThePort) {
  const auto file = std::filesystem::temp_directory_path() / ("qvr_serial_" + std::to_string(::getpid()));
  std::ofstream(file) << "not a tty";
  PtyPair held;
  auto first = serial::open("serial:" + held.path());
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {"/dev/ttyQVR-none", "no such port"},
      {file.string(), "not a serial port"},
      {held.path(), "held by another program"},
  };
  for (const auto& c : cases) {
    try {
      serial::open("serial:" + c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const serial::PortError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove(file);
  // Once the first program is done, the port is free again.
  first.reset();
  EXPECT_NO_THROW(serial::open("serial:" + held.path()));
}

// The device's end going away mid-run (a modem pulled out) is a failure of
// the transport, and the session's link takes the connection as lost.
TEST(SerialPort, AHangUpMidRunLosesTheConnection) {
  PtyPair pty;
  const std::string path = pty.path();
  session::Link link([path] { return serial::open("serial:" + path + "?timeout=100"); }, 3);
  std::thread device([&] {
    ASSERT_TRUE(pty.readRequest());
    pty.write(concat({preambles(5), identifyReply(0, true, 5)}));
  });
  EXPECT_TRUE(link.exchange(kRequest));
  device.join();
  pty.closeDevice();
  EXPECT_THROW(link.exchange(kRequest), session::ConnectionLost);
  EXPECT_TRUE(link.lost());
  EXPECT_NE(link.lastError().find(path), std::string::npos) << link.lastError();
}

// ---- the simulator on the line ----

TEST(SerialServe, TheHostReadsAndWritesTheSimulatorOverThePty) {
  // Plain; with burst frames and the line's echo; with noise that garbles
  // some frames, which the link sends again.
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{}, {"--line-fault", "burst,echo"}, {"--fault", "line-noise:0.003"}}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    ServePty served(line);
    ASSERT_FALSE(served.path().empty());
    const std::string path = served.path();
    const bool echo = line.size() == 2 && line[1] == "burst,echo";
    session::Link link([&] { return serial::open("serial:" + path + (echo ? "?echo=on" : "")); }, 3);
    testing::Component c;
    ASSERT_TRUE(session::identifyDevice(c.host, link).ok());
    const auto shape = session::readVariable(c.host, link, "parTankShape");
    ASSERT_TRUE(shape.succeeded()) << shape.failure();
    EXPECT_TRUE(c.host.fromDevice("parTankShape"));

    c.set("parOperationCode", std::int64_t{517});
    ASSERT_TRUE(session::writeVariable(c.host, link, "parOperationCode").succeeded());
    const std::int64_t other = std::get<std::int64_t>(c.host.value("parTankShape")) == 3 ? 2 : 3;
    c.set("parTankShape", other);
    const auto written = session::writeVariable(c.host, link, "parTankShape");
    ASSERT_TRUE(written.succeeded()) << written.failure();
    c.set("parTankShape", std::int64_t{0});
    ASSERT_TRUE(session::readVariable(c.host, link, "parTankShape").succeeded());
    EXPECT_EQ(c.host.value("parTankShape"), host::Value(other));
    EXPECT_FALSE(link.lost());
    EXPECT_EQ(served.stop(), 0);
  }
}

// The tool as a person runs it: `qvrdd --device serial:PATH` against `qvrdd
// serve --pty`, the pty's note said once on standard error.
TEST(SerialServe, QvrddReadsAndWritesOverThePty) {
  ServePty served({});
  ASSERT_FALSE(served.path().empty());
  const std::string tool = std::string(QVRDD_PATH) + " --device serial:" + served.path() + " ";
  const auto read = testing::run(tool + "read parTankShape");
  ASSERT_EQ(read.exitCode, 0) << read.err;
  const auto shape = nlohmann::json::parse(read.out);
  EXPECT_EQ(shape[0]["number"], 174);
  EXPECT_TRUE(shape[0]["value"].is_number()) << read.out;
  const auto note = read.err.find("odd parity");
  EXPECT_NE(note, std::string::npos) << read.err;
  EXPECT_EQ(read.err.find("odd parity", note + 1), std::string::npos) << read.err;

  const std::int64_t other = shape[0]["value"] == 3 ? 2 : 3;
  const auto write = testing::run(tool + "write parOperationCode=517 parTankShape=" + std::to_string(other));
  ASSERT_EQ(write.exitCode, 0) << write.err << write.out;
  EXPECT_EQ(nlohmann::json::parse(write.out)[1]["value"], other);
  const auto again = testing::run(tool + "read parTankShape");
  EXPECT_EQ(nlohmann::json::parse(again.out)[0]["value"], other) << again.out;
  EXPECT_EQ(served.stop(), 0);
}

// A method, and a data set carried out of the device and back into it,
// over the serial line: an upload after a download gives the same set.
TEST(SerialServe, AMethodAndADataSetRoundTripOverThePty) {
  ServePty served({});
  ASSERT_FALSE(served.path().empty());
  const std::string tool = std::string(QVRDD_PATH) + " --device serial:" + served.path() + " ";
  const auto method = testing::run(tool + "run Reset_Config_changed_Flag");
  ASSERT_EQ(method.exitCode, 0) << method.err;
  EXPECT_NE(method.out.find("\"command\": 38"), std::string::npos) << method.out;

  const auto uploaded = testing::run(tool + "upload");
  ASSERT_EQ(uploaded.exitCode, 0) << uploaded.err;
  const auto file = std::filesystem::temp_directory_path() / ("serial_set_" + std::to_string(::getpid()) + ".json");
  { std::ofstream(file) << uploaded.out; }
  const auto downloaded = testing::run(tool + "download " + file.string());
  EXPECT_EQ(downloaded.exitCode, 0) << downloaded.err;
  const auto again = testing::run(tool + "upload");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(nlohmann::json::parse(again.out), nlohmann::json::parse(uploaded.out));
  std::filesystem::remove(file);
  EXPECT_EQ(served.stop(), 0);
}

// `qvrdd ARGS` in a child process, its output and errors in files, so that
// a test can signal it midway as a person at a terminal would.
class Tool {
 public:
  explicit Tool(std::vector<std::string> args) {
    static int counter = 0;
    const auto base = std::filesystem::temp_directory_path() /
                      ("qvr_tool_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    out_ = base.string() + ".out";
    err_ = base.string() + ".err";
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls.
    args.insert(args.begin(), QVRDD_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = out_.string(), err = err_.string();
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(126);
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(125);
      ::execv(QVRDD_PATH, argv.data());
      ::_exit(127);
    }
  }
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;
  ~Tool() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(out_);
    std::filesystem::remove(err_);
  }
  std::string out() const { return testing::slurp(out_); }
  std::string err() const { return testing::slurp(err_); }
  void signal(int number) const { ::kill(pid_, number); }
  // The exit code, or -1 when it did not end within `limit` or was killed.
  int wait(std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < until) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  std::filesystem::path out_, err_;
};

// Ctrl-C (or SIGTERM) during a transfer stops it between exchanges: a
// download still runs the hook that locks the device again and reports
// what it wrote; an upload gives no half data set. Either way qvrdd says
// so and exits 1. Replies 200 ms late leave time to interrupt midway.
TEST(SerialServe, AnInterruptStopsATransferBetweenExchanges) {
  const auto file = std::filesystem::temp_directory_path() / ("interrupt_set_" + std::to_string(::getpid()) + ".json");
  {
    const auto uploaded = testing::run(std::string(QVRDD_PATH) + " upload");
    ASSERT_EQ(uploaded.exitCode, 0) << uploaded.err;
    std::ofstream(file) << uploaded.out;
  }
  const struct {
    std::vector<std::string> command;
    int signal;
  } cases[] = {{{"download", file.string()}, SIGINT}, {{"download", file.string()}, SIGTERM}, {{"upload"}, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + std::to_string(c.signal));
    ServePty served({"--fault", "slow:200"});
    ASSERT_FALSE(served.path().empty());
    std::vector<std::string> args = {"--device", "serial:" + served.path()};
    args.insert(args.end(), c.command.begin(), c.command.end());
    Tool tool(args);
    // The line's note comes once the transfer has begun; then some
    // exchanges.
    for (int i = 0; i < 500 && tool.err().find("odd parity") == std::string::npos; ++i)
      std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(3s);
    tool.signal(c.signal);
    ASSERT_EQ(tool.wait(60s), 1) << tool.err();
    EXPECT_NE(tool.err().find("stopping after the current exchange"), std::string::npos) << tool.err();
    if (c.command[0] == "upload") {
      EXPECT_NE(tool.err().find("qvrdd: upload cancelled by the user"), std::string::npos) << tool.err();
      EXPECT_EQ(tool.out(), "");
    } else {
      EXPECT_NE(tool.err().find("qvrdd: download stopped: cancelled by the user"), std::string::npos) << tool.err();
      const auto report = nlohmann::json::parse(tool.out());
      EXPECT_EQ(report["cancelled"], true);
      // Stopped midway, after the device was unlocked, and locked again.
      EXPECT_FALSE(report["written"].empty()) << report.dump();
      EXPECT_FALSE(report["notWritten"].empty()) << report.dump();
      EXPECT_EQ(report["restored"], true) << report.dump();
      EXPECT_EQ(report["hooks"].back()["method"], "__QVR__post_download") << report["hooks"].dump();
    }
    EXPECT_EQ(served.stop(), 0);
  }
  std::filesystem::remove(file);
}

// A slow reply (a line fault given with the simulator's) within the
// master's wait is taken; one beyond it is not.
TEST(SerialServe, ASlowReplyIsTakenOnlyWithinTheWait) {
  ServePty served({"--fault", "slow:300,status:0=0x01"});
  ASSERT_FALSE(served.path().empty());
  for (const auto& [timeout, answered] : {std::pair{"600", true}, std::pair{"60", false}}) {
    auto transport = serial::open("serial:" + served.path() + "?timeout=" + timeout);
    EXPECT_EQ(transport->exchange(kRequest).has_value(), answered) << timeout;
  }
}

}  // namespace
}  // namespace qvr
