// The host-side codec over the component's real command descriptions:
// frames checked byte for byte against the standard's layouts, every wire
// type through encode and decode, and what the client reports for each kind
// of malformed reply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codec/client.hpp"
#include "hart/frame.hpp"
#include "support/command_host.hpp"

namespace qvr::codec {
namespace {

using hart::Bytes;

Bytes withChecksum(Bytes bytes) {
  bytes.push_back(hart::longitudinalParity(bytes));
  return bytes;
}

// A device whose answer the test chooses; it keeps the last request.
class ScriptedSlave final : public hart::Slave {
 public:
  std::function<std::optional<Bytes>(const hart::Frame& request)> reply;
  Bytes lastRequest;
  std::optional<Bytes> answer(std::span<const std::uint8_t> request) override {
    lastRequest.assign(request.begin(), request.end());
    const hart::FrameParseResult parsed = hart::parseFrame(request);
    if (!parsed) return std::nullopt;
    return reply(*parsed.frame);
  }
};

// The slave's reply to a request: same address and command, the given data.
Bytes answerTo(const hart::Frame& request, Bytes data) {
  hart::Frame reply = request;
  reply.type = hart::FrameType::Reply;
  reply.data = std::move(data);
  return hart::buildFrame(reply);
}

class CodecTest : public ::testing::Test {
 protected:
  testing::CommandHost device;
  refhost::Host& host = device.host;
  ScriptedSlave slave;
  hart::InProcessTransport transport{slave};

  host::Ptr<refhost::RefCommand> command(const std::string& name) {
    auto cmd = computeCommand(host, name);
    if (!cmd) throw std::runtime_error("no command " + name);
    return cmd;
  }
  void knowDevice() {
    host.setValue("manufacturer_id", std::int64_t{0x9A});
    host.setValue("device_type", std::int64_t{0x0F});
    host.setValue("device_id", std::int64_t{0x123456});
  }
  void replyWith(Bytes data) {
    slave.reply = [data](const hart::Frame& request) { return answerTo(request, data); };
  }
};

// ---- byte-exact frames ----

TEST_F(CodecTest, CommandZeroByPollingAddressFillsTheUniqueAddress) {
  // Reply data: status, 254, manufacturer 0x9A, device type 15, 5 request
  // preambles, universal revision 5, device revision 4, software revision 1,
  // hardware revision 1 in the upper five bits with physical signaling code
  // 3 in the lower three (0x0B), flags 0, device id 0x123456.
  const Bytes replyData = {0x00, 0x00, 0xFE, 0x9A, 0x0F, 0x05, 0x05, 0x04, 0x01, 0x0B, 0x00, 0x12, 0x34, 0x56};
  replyWith(replyData);
  auto cmd0 = command("read_unique_identifier");
  const ExchangeResult result = exchange(host, *cmd0, 0, transport, Addressing{.pollingAddress = 2});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.request, (Bytes{0x02, 0x82, 0x00, 0x00, 0x80}));
  Bytes expectedReply = {0x06, 0x82, 0x00, 0x0E};
  expectedReply.insert(expectedReply.end(), replyData.begin(), replyData.end());
  EXPECT_EQ(*result.reply, withChecksum(expectedReply));

  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"response_code", 0},     {"device_status", 0},           {"manufacturer_id", 0x9A},   {"device_type", 15},
      {"request_preambles", 5}, {"universal_revision", 5},      {"transmitter_revision", 4}, {"software_revision", 1},
      {"hardware_revision", 1}, {"physical_signaling_code", 3}, {"device_flags", 0},         {"device_id", 0x123456}};
  ASSERT_EQ(result.stored.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.stored[i].first, expected[i].first);
    EXPECT_EQ(host.value(expected[i].first), host::Value(expected[i].second)) << expected[i].first;
  }

  // The same description packs the two masked items back into one byte.
  const auto fields = layoutOf(host, *transactionOf(*cmd0, 0).reply, "reply");
  EXPECT_EQ(encodeFields(fields, [&](const std::string& name) { return host.value(name); }), replyData);

  // From now on the long frame: 0x9A keeps its low six bits beside the
  // master bit, then device type and device id.
  auto cmd13 = command("read_tag_descriptor_date");
  EXPECT_EQ(hart::buildFrame(requestFrame(host, *cmd13, 0)),
            withChecksum({0x82, 0x9A, 0x0F, 0x12, 0x34, 0x56, 0x0D, 0x00}));
}

TEST_F(CodecTest, TagGoesAsPackedAsciiToTheBroadcastAddress) {
  // Before command 0 the identity is unknown: all zero, the broadcast address.
  host.setValue("tag", std::string("TAG-01"));
  auto cmd11 = command("read_unique_identifier_with_tag");
  EXPECT_EQ(hart::buildFrame(requestFrame(host, *cmd11, 0)),
            withChecksum({0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x06, 0x50, 0x11, 0xED, 0xC3, 0x18, 0x20}));

  // The device answers from its own address.
  slave.reply = [](const hart::Frame& request) {
    hart::Frame reply = request;
    reply.type = hart::FrameType::Reply;
    reply.uniqueAddress = hart::makeUniqueAddress(0x9A, 0x0F, 0x123456);
    reply.data = {0x00, 0x00, 0xFE, 0x9A, 0x0F, 0x05, 0x05, 0x04, 0x01, 0x08, 0x00, 0x12, 0x34, 0x56};
    return hart::buildFrame(reply);
  };
  const ExchangeResult result = exchange(host, *cmd11, 0, transport);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(host.value("device_id"), host::Value(std::int64_t{0x123456}));
}

TEST_F(CodecTest, IndexParameterThirtySixReadsTankShape) {
  knowDevice();
  host.setValue("variable_array_index", std::int64_t{36});
  auto cmd174 = computeCommand(host, 174);
  ASSERT_TRUE(cmd174);
  replyWith({0x00, 0x00, 0x03});
  const ExchangeResult result = exchange(host, *cmd174, 1, transport);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.request, withChecksum({0x82, 0x9A, 0x0F, 0x12, 0x34, 0x56, 0xAE, 0x02, 0x00, 0x24}));
  EXPECT_EQ(*result.reply, withChecksum({0x86, 0x9A, 0x0F, 0x12, 0x34, 0x56, 0xAE, 0x03, 0x00, 0x00, 0x03}));
  EXPECT_EQ(host.value("parTankShape"), host::Value(std::int64_t{3}));
  // The fixed-index transaction sends its two constants.
  EXPECT_EQ(requestData(host, *cmd174, 3), (Bytes{0x00, 0x2E}));
}

// ---- every wire type ----

TEST_F(CodecTest, EveryTypeRoundTripsThroughItsWireForm) {
  struct Case {
    const char* variable;  // a variable of the type, as the component types it
    host::Value value;
    Bytes wire;
  };
  const std::vector<Case> cases = {
      {"parEmptyCalibration", 1234.5, {0x44, 0x9A, 0x50, 0x00}},             // float
      {"variable_array_index", std::int64_t{-300}, {0xFE, 0xD4}},            // integer(2)
      {"device_id", std::int64_t{0xABCDEF}, {0xAB, 0xCD, 0xEF}},             // unsigned(3)
      {"parTankShape", std::int64_t{3}, {0x03}},                             // enumerated(1)
      {"device_status", std::int64_t{0x41}, {0x41}},                         // bit-enumerated(1)
      {"format_table_index", std::int64_t{7}, {0x07}},                       // index(1)
      {"tag", std::string("TAG-01"), {0x50, 0x11, 0xED, 0xC3, 0x18, 0x20}},  // packed ASCII(8)
      // The device's own text parameters are packed ASCII too: 16 characters
      // in 12 bytes, blank-padded.
      {"parSerialNumber",
       std::string("SN 42"),
       {0x4C, 0xE8, 0x34, 0xCA, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20}},  // packed ASCII(16)
      {"date", std::string("2023-12-24"), {24, 12, 123}},                          // date
  };
  for (const Case& c : cases) {
    auto variable = host.variable(c.variable);
    host.ensureComputed(variable);
    const Field field = variableField(c.variable, *variable->type->typeCode, variable->type->size.value_or(0));
    const std::vector<Field> fields = {field};
    const Bytes wire = encodeFields(fields, [&](const std::string&) { return c.value; });
    EXPECT_EQ(wire, c.wire) << c.variable;
    const Values back = decodeFields(fields, wire);
    ASSERT_EQ(back.size(), 1u) << c.variable;
    EXPECT_EQ(back[0].first, c.variable);
    EXPECT_EQ(back[0].second, c.value) << c.variable << ": " << shownValue(back[0].second);
  }
}

TEST_F(CodecTest, WrittenValuesComeBackFromAnEchoingDevice) {
  knowDevice();
  host.setValue("tag", std::string("LT-101"));
  host.setValue("descriptor", std::string("TANK 4 LEVEL"));
  host.setValue("date", std::string("2024-02-29"));
  slave.reply = [](const hart::Frame& request) { return answerTo(request, hart::replyData(0, 0, request.data)); };
  auto cmd18 = command("write_tag_descriptor_date");
  const ExchangeResult result = exchange(host, *cmd18, 0, transport);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.request[7], 21);  // 6 + 12 + 3 data bytes
  const Values expected = {{"response_code", std::int64_t{0}},
                           {"device_status", std::int64_t{0}},
                           {"tag", std::string("LT-101")},
                           {"descriptor", std::string("TANK 4 LEVEL")},
                           {"date", std::string("2024-02-29")}};
  EXPECT_EQ(result.stored, expected);
}

// ---- what the client reports ----

TEST_F(CodecTest, MalformedRepliesAreReportedAndStoreNothing) {
  knowDevice();
  auto cmd13 = command("read_tag_descriptor_date");
  const hart::Frame request = requestFrame(host, *cmd13, 0);
  Bytes goodData = {0x00, 0x00};
  for (int group = 0; group < 6; ++group) goodData.insert(goodData.end(), {0x82, 0x08, 0x20});  // blank tag, descriptor
  goodData.insert(goodData.end(), {1, 1, 100});                                                 // 2000-01-01
  const Bytes good = answerTo(request, goodData);

  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    bytes.back() = hart::longitudinalParity(std::span(bytes).first(bytes.size() - 1));
    return bytes;
  };
  hart::Frame otherDevice = request;
  otherDevice.type = hart::FrameType::Reply;
  otherDevice.uniqueAddress[4] ^= 1;
  otherDevice.data = goodData;
  hart::Frame otherCommand = otherDevice;
  otherCommand.uniqueAddress = request.uniqueAddress;
  otherCommand.command = 12;
  hart::Frame shortReply = otherCommand;
  shortReply.command = 13;
  shortReply.data.resize(10);
  hart::Frame oneByte = shortReply;
  oneByte.data = {0x00};
  hart::Frame echoed = request;  // the request coming back as if it were the answer
  hart::Frame secondary = shortReply;
  secondary.primaryMaster = false;
  secondary.data = goodData;
  Bytes badChecksum = good;
  badChecksum.back() ^= 0xFF;
  Bytes trailing = good;
  trailing.push_back(0);

  struct Case {
    const char* name;
    std::optional<Bytes> reply;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"no answer", std::nullopt, "did not answer"},
      {"wrong check byte", badChecksum, "longitudinal parity"},
      {"byte count beyond the frame", changed(7, 24), "byte count 24 runs past the frame"},
      {"unknown delimiter", changed(0, 0x87), "unknown delimiter 0x87"},
      {"bytes after the check byte", trailing, "after the check byte"},
      {"ends in the header", Bytes(good.begin(), good.begin() + 4), "ends before its byte count"},
      {"reply shorter than its description", hart::buildFrame(shortReply), "10 data bytes, fewer than the 23"},
      {"no status bytes", hart::buildFrame(oneByte), "fewer than the two status bytes"},
      {"not a slave reply", hart::buildFrame(echoed), "master request (STX) frame"},
      {"another command", hart::buildFrame(otherCommand), "for command 12"},
      {"another device", hart::buildFrame(otherDevice), "another device's address"},
      {"the other master", hart::buildFrame(secondary), "other master"},
  };
  for (const Case& c : cases) {
    host.setValue("tag", std::string("BEFORE"));
    slave.reply = [&](const hart::Frame&) { return c.reply; };
    const ExchangeResult result = exchange(host, *cmd13, 0, transport);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
    EXPECT_TRUE(result.stored.empty()) << c.name;
    EXPECT_EQ(host.value("tag"), host::Value(std::string("BEFORE"))) << c.name;
  }

  // The good reply itself is taken.
  slave.reply = [&](const hart::Frame&) { return good; };
  const ExchangeResult result = exchange(host, *cmd13, 0, transport);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(host.value("tag"), host::Value(std::string("")));
  EXPECT_EQ(host.value("date"), host::Value(std::string("2000-01-01")));
}

// HART has no "not set" date: bytes a device holds that are no day of the
// calendar are taken as their digits, and refused when they would go back.
TEST_F(CodecTest, ADeviceDateThatIsNoDayIsShownAndGoesBackAsItCame) {
  knowDevice();
  Bytes data = {0x00, 0x00};
  for (int group = 0; group < 6; ++group) data.insert(data.end(), {0x82, 0x08, 0x20});  // blank tag, descriptor
  data.insert(data.end(), {0, 0, 0});
  replyWith(data);
  const ExchangeResult read = exchange(host, *command("read_tag_descriptor_date"), 0, transport);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(host.value("date"), host::Value(std::string("1900-00-00")));

  const ExchangeResult written = exchange(host, *command("write_tag_descriptor_date"), 0, transport);
  ASSERT_TRUE(written.ok) << written.error;
  ASSERT_GE(written.request.size(), 4u);
  // the frame ends in the date and the check byte
  EXPECT_EQ(Bytes(written.request.end() - 4, written.request.end() - 1), (Bytes{0, 0, 0}));
}

TEST_F(CodecTest, CommunicationErrorStoresOnlyItsBits) {
  knowDevice();
  host.setValue("tag", std::string("BEFORE"));
  replyWith({0x80 | hart::comm_error::kLongitudinalParity, 0x00});
  const ExchangeResult result = exchange(host, *command("read_tag_descriptor_date"), 0, transport);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.communicationError);
  EXPECT_EQ(result.communicationErrors, hart::comm_error::kLongitudinalParity);
  EXPECT_EQ(result.error, "the device reported a communication error: longitudinal parity error");
  EXPECT_EQ(result.stored, (Values{{"comm_status", std::int64_t{8}}}));
  EXPECT_EQ(host.value("comm_status"), host::Value(std::int64_t{8}));
  EXPECT_EQ(host.value("tag"), host::Value(std::string("BEFORE")));
}

TEST_F(CodecTest, RefusalWithStatusBytesOnlyIsAnAnswer) {
  knowDevice();
  host.setValue("message", std::string("KEPT"));
  replyWith({16, hart::device_status::kColdStart});
  const ExchangeResult result = exchange(host, *command("write_message"), 0, transport);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.responseCode, 16);
  EXPECT_EQ(result.responseType, 4);  // MODE_ERROR
  EXPECT_EQ(result.responseDescription.substr(0, 17), "Access restricted");
  EXPECT_EQ(result.stored, (Values{{"response_code", std::int64_t{16}}, {"device_status", std::int64_t{0x20}}}));
  EXPECT_EQ(host.value("message"), host::Value(std::string("KEPT")));

  // A success code with the data missing is not an answer.
  replyWith({0, 0});
  EXPECT_FALSE(exchange(host, *command("write_message"), 0, transport).ok);
}

TEST_F(CodecTest, ReplyWithAWrongConstantIsRejected) {
  replyWith({0x00, 0x00, 0xFD, 0x9A, 0x0F, 0x05, 0x05, 0x04, 0x01, 0x0B, 0x00, 0x12, 0x34, 0x56});
  const ExchangeResult result = exchange(host, *command("read_unique_identifier"), 0, transport);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("byte 2 is 253 where the description has the constant 254"), std::string::npos)
      << result.error;
  EXPECT_EQ(host.value("manufacturer_id"), host::Value(std::int64_t{0}));
}

TEST_F(CodecTest, FailingTransportIsReportedNotThrown) {
  struct Broken final : hart::Transport {
    std::optional<Bytes> exchange(std::span<const std::uint8_t>) override {
      throw std::runtime_error("connection reset");
    }
  } broken;
  const ExchangeResult result = exchange(host, *command("read_unique_identifier"), 0, broken);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.request.empty());
  EXPECT_EQ(result.error, "the transport failed: connection reset");
}

TEST_F(CodecTest, RequestsThatCannotBeBuiltSayWhy) {
  knowDevice();
  host.setValue("variable_array_index", std::int64_t{36});
  host.droppedElements.insert({"variable_array_val", 36});
  auto cmd175 = command("write_index_parameter");
  host.droppedElements.clear();
  host.setValue("polling_address", std::int64_t{300});
  host.setValue("tag", std::string("A~B"));
  auto cmd18 = command("write_tag_descriptor_date");

  struct Case {
    const char* name;
    std::function<ExchangeResult()> run;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"unresolved element", [&] { return exchange(host, *cmd175, 1, transport); }, "request item 2 has no reference"},
      {"value beyond its size", [&] { return exchange(host, *command("write_polling_address"), 0, transport); },
       "polling_address: 300 does not fit in 1 unsigned bytes"},
      {"character outside packed ASCII", [&] { return exchange(host, *cmd18, 0, transport); },
       "tag: character 126 has no packed ASCII code"},
      {"unknown transaction", [&] { return exchange(host, *cmd175, 7, transport); }, "no transaction 7"},
      {"text where a number goes",
       [&] {
         host.setValue("device_id", std::string("x"));
         return exchange(host, *command("read_message"), 0, transport);
       },
       "device_id holds \"x\", not a valid part of the unique address"},
  };
  slave.reply = [](const hart::Frame&) -> std::optional<Bytes> {
    ADD_FAILURE() << "nothing should be sent";
    return {};
  };
  for (const Case& c : cases) {
    const ExchangeResult result = c.run();
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_TRUE(result.request.empty()) << c.name;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << c.name << ": " << result.error;
  }
}

}  // namespace
}  // namespace qvr::codec
