// A HART device the component does not describe: a HART 7 device of
// another maker served over HART-IP. It is identified in its own layout,
// said to be another kind, and sent the universal commands only.
#include <gtest/gtest.h>

#include <set>

#include "hart/frame.hpp"
#include "hartip/server.hpp"
#include "session/data_set.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/identity.hpp"
#include "session/scan.hpp"
#include "session/variables.hpp"
#include "support/fixture.hpp"

namespace {

namespace session = qvr::session;
namespace hart = qvr::hart;

// A HART 7 device: expanded device type 0xE1A2, manufacturer 0x6001 in
// bytes 17-18, device revision 3, device id 0x0A0B0C, polling address 0.
// It answers command 0 and 13, refuses every other command it is sent and
// counts them all; the server answers for it that a frame for another
// polling address found nobody.
class Hart7Device final : public qvr::hart::AddressedSlave {
 public:
  std::multiset<int> received;
  bool isForAnotherDevice(std::span<const std::uint8_t> request) const override {
    const auto parsed = hart::parseFrame(request);
    return parsed && !parsed.frame->longAddress && parsed.frame->pollingAddress != 0;
  }
  std::optional<hart::Bytes> answer(std::span<const std::uint8_t> request) override {
    const auto parsed = hart::parseFrame(request);
    if (!parsed) return std::nullopt;
    const hart::Frame& f = *parsed.frame;
    received.insert(f.command);
    if (isForAnotherDevice(request)) return std::nullopt;
    hart::Bytes data = {0, 0};  // status
    if (f.command == 0) {
      const hart::Bytes id = {254,  0xE1, 0xA2, 5, 7, 3, 1,    0x08, 0,    0x0A, 0x0B,
                              0x0C, 5,    4,    0, 1, 0, 0x60, 0x01, 0x60, 0x01, 0};
      data.insert(data.end(), id.begin(), id.end());
    } else if (f.command == 13) {
      data.resize(2 + 21, 0x82);  // packed "BBBB…" tag, descriptor; a date below
      data[2 + 18] = 1, data[2 + 19] = 1, data[2 + 20] = 120;
    } else {
      data[0] = 64;  // not implemented
    }
    hart::Frame reply = f.longAddress ? hart::longFrame(hart::FrameType::Reply, f.uniqueAddress, f.command, data)
                                      : hart::shortFrame(hart::FrameType::Reply, f.pollingAddress, f.command, data);
    reply.primaryMaster = f.primaryMaster;
    return hart::buildFrame(reply);
  }
};

const session::Identity kDescribed{154, 15, 4};

struct Served {
  Hart7Device device;
  qvr::hartip::Server server{device, [] {
                               qvr::hartip::ServerOptions o;
                               o.port = 0;
                               return o;
                             }()};
  Served() { server.start(); }
  std::string url() const { return "hart-ip://127.0.0.1:" + std::to_string(server.port()); }
};

TEST(OtherDevice, AHart7DeviceOfAnotherKindIsIdentifiedAndSentUniversalCommandsOnly) {
  for (const bool force : {false, true}) {
    Served served;
    session::DeviceOptions options;
    options.device = served.url();
    options.force = force;
    session::Device device(options);
    device.expect(kDescribed);
    qvr::testing::Component c;
    const auto identified = device.identify(c.host);
    ASSERT_TRUE(identified.ok()) << identified.message;
    ASSERT_TRUE(identified.identity);
    EXPECT_EQ(identified.identity->hartRevision, 7);
    EXPECT_EQ(identified.identity->manufacturer, 0x6001);
    EXPECT_EQ(identified.identity->deviceType, 0xE1A2);
    EXPECT_EQ(identified.identity->deviceRevision, 3);
    EXPECT_EQ(identified.identity->uniqueAddress, "21A20A0B0C");
    EXPECT_FALSE(identified.described());
    EXPECT_NE(identified.notDescribed.find("manufacturer 24577"), std::string::npos) << identified.notDescribed;

    // The long frames reach it at its own unique address.
    const auto tag = session::readVariable(c.host, *device.transport(), "tag");
    EXPECT_TRUE(tag.succeeded()) << tag.failure();
    // A device-specific command never leaves the host, unless forced.
    const auto parameter = session::readVariable(c.host, *device.transport(), "parTankShape");
    EXPECT_FALSE(parameter.succeeded());
    EXPECT_EQ(served.device.received.count(174), force ? 1u : 0u);
    if (!force) {
      EXPECT_NE(parameter.failure().find("not sent"), std::string::npos) << parameter.failure();
    }
    EXPECT_EQ(device.connection(), session::Connection::Online);  // a refusal is no loss
  }
}

TEST(OtherDevice, AScanListsEveryDeviceThatAnswers) {
  Served served;
  session::DeviceOptions options;
  options.device = served.url();
  options.retries = 0;
  session::Device device(options);
  qvr::testing::Component c;
  const auto found = session::scan(c.host, *device.link(), kDescribed, session::parseScanRange("0-2"));
  ASSERT_EQ(found.size(), 1u) << found.dump();
  EXPECT_EQ(found[0]["pollingAddress"], 0);
  EXPECT_EQ(found[0]["described"], false);
  EXPECT_EQ(found[0]["hartRevision"], 7);
  EXPECT_TRUE(found[0]["tag"].is_string());
  EXPECT_EQ(served.device.received.count(0), 3u);  // every address polled
  EXPECT_FALSE(device.link()->lost());

  for (const char* bad : {"70", "5-2", "x", "1-"})
    EXPECT_THROW(session::parseScanRange(bad), std::invalid_argument) << bad;
}

}  // namespace
