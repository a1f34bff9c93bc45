// The device simulator as a host sees it: request frames in, reply frames
// out. Addressing, the reply layouts of the universal commands, the index
// commands, the device's write rules (access code, overspill protection,
// ranges), the configuration-changed flag, restart and fixed current.
#include <gtest/gtest.h>

#include <cmath>

#include "support/simulator_exchange.hpp"

namespace {

using namespace qvr::testing;
using qvr::host::Value;
using SimulatorTest = SimulatorExchange;

const int kUser = userCode();
const int kService = serviceCode();
const int kDebug = debugCode();

// ---- addressing and frames ----

TEST_F(SimulatorTest, AnswersOnlyFramesAddressedToIt) {
  const auto shortRequest = [&](std::uint8_t address, std::uint8_t command) {
    return exchange(hart::buildFrame(hart::shortFrame(hart::FrameType::Request, address, command)));
  };
  EXPECT_TRUE(shortRequest(0, 0));
  EXPECT_FALSE(shortRequest(1, 0)) << "another polling address";
  EXPECT_FALSE(shortRequest(0, 1)) << "short frames carry command 0 only";

  auto other = sim.uniqueAddress();
  other[4] ^= 1;
  EXPECT_FALSE(exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Request, other, 1))));
  EXPECT_FALSE(exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Reply, sim.uniqueAddress(), 1))))
      << "a reply on the line is not a request";

  // Command 11 also answers the broadcast address, but only to its own tag.
  const hart::UniqueAddress broadcast{};
  Bytes ownTag, otherTag;
  hart::appendPackedAscii(ownTag, "QLR-SIM", 6);
  hart::appendPackedAscii(otherTag, "TANK-2", 6);
  const auto byTag = exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Request, broadcast, 11, ownTag)));
  ASSERT_TRUE(byTag);
  EXPECT_EQ(byTag->payload, must(0).payload);
  EXPECT_FALSE(exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Request, broadcast, 11, otherTag))));
  EXPECT_FALSE(exchange(hart::buildFrame(hart::longFrame(hart::FrameType::Request, broadcast, 1))));
  EXPECT_EQ(must(11, Bytes{0x01, 0x02}).code, kTooFewBytes);
}

TEST_F(SimulatorTest, GarbledFramesAreNotAnswered) {
  const Bytes good = hart::buildFrame(hart::longFrame(hart::FrameType::Request, sim.uniqueAddress(), 1));
  Bytes badChecksum = good;
  badChecksum.back() ^= 0xFF;
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes countBeyond = good;
  countBeyond[7] = 9;  // byte count past the end
  const std::vector<Bytes> garbled = {{},          Bytes(good.begin(), good.begin() + 4), badChecksum, trailing,
                                      countBeyond, Bytes{0x07, 0x80, 0x00, 0x00, 0x87}};
  for (const auto& request : garbled) EXPECT_FALSE(sim.answer(request)) << "request of " << request.size() << " bytes";
  EXPECT_TRUE(sim.answer(good));
  EXPECT_EQ(sim.exchanges(), garbled.size() + 1);
}

TEST_F(SimulatorTest, UnknownCommandIsNotImplemented) {
  const Reply reply = must(200);
  EXPECT_EQ(reply.code, 64);
  EXPECT_TRUE(reply.payload.empty());
}

// ---- universal commands ----

TEST_F(SimulatorTest, IdentityReplyPacksTheRevisionByte) {
  // 254, manufacturer, device type, preambles, universal rev, device rev,
  // software rev, hardware rev (5 bits) with physical signalling (3 bits),
  // flags, device id.
  const Bytes expected = {254, 154, 15, 5, 5, 4, 4, 1 << 3, 0, 0x12, 0xD6, 0x87};
  EXPECT_EQ(must(0).payload, expected);
  sim.setValue("hardware_revision", std::int64_t{3});
  sim.setValue("physical_signaling_code", std::int64_t{2});
  EXPECT_EQ(must(0).payload[7], (3 << 3) | 2);
}

TEST_F(SimulatorTest, UniversalReadReplyLayouts) {
  struct Case {
    std::uint8_t command;
    std::size_t bytes;
  };
  const Case cases[] = {{1, 5}, {2, 8}, {3, 9}, {12, 24}, {13, 21}, {14, 16}, {15, 17}, {16, 3}, {48, 6}};
  for (const auto& c : cases) {
    const Reply reply = must(c.command);
    EXPECT_EQ(reply.code, kOk) << int(c.command);
    EXPECT_EQ(reply.payload.size(), c.bytes) << int(c.command);
  }
  // Factory process: 20 m empty, 8 m distance -> 12 m level, shown in metres;
  // 4..20 mA over 0..18 m.
  const Reply pv = must(1);
  EXPECT_EQ(pv.payload[0], 45);
  EXPECT_FLOAT_EQ(floatAt(pv.payload, 1), 12.0f);
  const Reply current = must(2);
  EXPECT_NEAR(floatAt(current.payload, 0), 4 + 16 * 12.0 / 18, 1e-4);
  EXPECT_NEAR(floatAt(current.payload, 4), 100 * 12.0 / 18, 1e-3);
  const Reply dynamic = must(3);
  EXPECT_EQ(Bytes(dynamic.payload.begin(), dynamic.payload.begin() + 4),
            Bytes(current.payload.begin(), current.payload.begin() + 4));
  EXPECT_EQ(Bytes(dynamic.payload.begin() + 4, dynamic.payload.end()), pv.payload);

  const Reply texts = must(13);
  EXPECT_EQ(hart::decodePackedAscii(std::span(texts.payload).first(6)), "QLR-SIM ");
  EXPECT_EQ(hart::decodeDate(std::span(texts.payload).subspan(18, 3)), (hart::Date{15, 1, 2024}));
  const Reply sensor = must(14);
  EXPECT_EQ(sensor.payload[3], 45) << "sensor unit is the distance unit";
  EXPECT_FLOAT_EQ(floatAt(sensor.payload, 4), 20.0f) << "upper sensor limit is the maximum measuring distance";
}

// ---- writes through the universal commands ----

TEST_F(SimulatorTest, UniversalWritesFollowTheDeviceRules) {
  Bytes message;
  hart::appendPackedAscii(message, "HELLO TANK", 24);
  Bytes tagDescriptorDate;
  hart::appendPackedAscii(tagDescriptorDate, "TK-101", 6);
  hart::appendPackedAscii(tagDescriptorDate, "NEW DESCRIPTOR", 12);
  hart::appendDate(tagDescriptorDate, {2, 3, 2025});

  // Locked: message, descriptor and date need a user code; the tag alone
  // does not make command 18 pass.
  EXPECT_EQ(must(17, message).code, kAccessRestricted);
  EXPECT_EQ(must(18, tagDescriptorDate).code, kAccessRestricted);
  EXPECT_EQ(sim.value("tag"), Value{std::string("QLR-SIM")});
  unlock(kUser);
  const Reply written = must(18, tagDescriptorDate);
  EXPECT_EQ(written.code, kOk);
  EXPECT_EQ(written.payload, tagDescriptorDate);
  EXPECT_EQ(sim.value("parTagNumber"), Value{std::string("TK-101")}) << "the tag parameter follows the tag";

  // Polling address: an address above 15 is no valid selection; a new one
  // fixes the loop current (multidrop) and moves the short-frame address.
  EXPECT_EQ(must(6, {16}).code, kInvalidSelection);
  EXPECT_EQ(must(6, {3}).code, kOk);
  EXPECT_EQ(sim.value("parCommAddress"), Value{std::int64_t{3}});
  EXPECT_TRUE(must(2).status & hart::device_status::kLoopCurrentFixed);
  EXPECT_FLOAT_EQ(floatAt(must(2).payload, 0), 4.0f);
  EXPECT_FALSE(exchange(hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 0, 0))));
  EXPECT_TRUE(exchange(hart::buildFrame(hart::shortFrame(hart::FrameType::Request, 3, 0))));
}

// A date is day 1..31, month 1..12 and year - 1900; three bytes can hold
// more. A date the device cannot hold is refused with the whole write
// (tag and descriptor too), and the device still reads back what it had.
// Command 18 lists no invalid-date code here: the device-specific error
// is its answer.
TEST_F(SimulatorTest, ADateThatIsNoDateIsRefusedAndNothingIsWritten) {
  unlock(kUser);
  ASSERT_EQ(must(38).code, kOk);
  const Bytes before = must(13).payload;
  struct Case {
    const char* what;
    Bytes date;
    int code;
  };
  const Case cases[] = {
      {"00-00-00", {0, 0, 0}, kDeviceError},    {"month 13", {1, 13, 125}, kDeviceError},
      {"day 0", {0, 5, 125}, kDeviceError},     {"day 32", {32, 5, 125}, kDeviceError},
      {"31 December 2155", {31, 12, 255}, kOk},
  };
  for (const auto& c : cases) {
    Bytes request;
    hart::appendPackedAscii(request, "TK-9", 6);
    hart::appendPackedAscii(request, "OTHER TANK", 12);
    request = request + c.date;
    const Reply written = must(18, request);
    EXPECT_EQ(written.code, c.code) << c.what;
    const Reply read = must(13);
    EXPECT_EQ(read.code, kOk) << c.what;
    if (c.code == kOk) {
      EXPECT_EQ(written.payload, request) << c.what;
      EXPECT_EQ(read.payload, request) << c.what;
      continue;
    }
    EXPECT_TRUE(written.payload.empty()) << c.what;
    EXPECT_EQ(read.payload, before) << c.what;
    EXPECT_EQ(sim.value("parTagNumber"), Value{std::string("QLR-SIM")}) << c.what;
    EXPECT_FALSE(sim.configurationChanged()) << c.what;
  }
}

// No path of the device stores a value its type cannot carry; if one were
// stored, the commands that send it still answer, with the device-specific
// error, and change nothing.
TEST(SimulatorCommands, AStoredValueThatCannotBeSentIsAnsweredWithAResponseCode) {
  const qvr::simulator::DeviceTable table;
  qvr::simulator::Store store = qvr::simulator::factoryStore(table);
  store.set("tag", std::int64_t{5});  // a number where the reply carries a text
  const auto before = store.values;
  const auto reply = qvr::simulator::execute(store, table, {}, 13, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->code, kDeviceError);
  EXPECT_TRUE(reply->payload.empty());
  EXPECT_EQ(store.values, before);
  const auto other = qvr::simulator::execute(store, table, {}, 12, {});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->code, kOk) << "the other commands answer as before";
}

TEST_F(SimulatorTest, WrittenValuesAreEchoedAndReadBack) {
  unlock(kUser);
  ASSERT_EQ(writeIndex(126, {0}).code, kOk);  // level in the customer unit: the PV unit may change
  struct Case {
    std::uint8_t write;
    Bytes data;
    std::uint8_t read;  // a command whose reply starts at `at` with the value
    std::size_t at;
  };
  const Case cases[] = {
      {19, {0x01, 0x02, 0x03}, 16, 0},  // final assembly number
      {44, {57}, 1, 0},                 // PV unit: percent
      {34, f32(7.5f), 15, 11},          // damping, in the output information
      {108, {2}, 108, 0},               // burst option (no read command: the echo)
  };
  for (const auto& c : cases) {
    const Reply written = must(c.write, c.data);
    EXPECT_EQ(written.code, kOk) << int(c.write);
    EXPECT_EQ(written.payload, c.data) << int(c.write);
    const Reply read = c.read == c.write ? written : must(c.read);
    EXPECT_EQ(Bytes(read.payload.begin() + static_cast<std::ptrdiff_t>(c.at),
                    read.payload.begin() + static_cast<std::ptrdiff_t>(c.at + c.data.size())),
              c.data)
        << int(c.write);
  }
  // Burst mode on: the device says so in the address of every reply.
  ASSERT_EQ(must(109, {1}).code, kOk);
  const auto reply = sim.answer(hart::buildFrame(hart::longFrame(hart::FrameType::Request, sim.uniqueAddress(), 1)));
  ASSERT_TRUE(reply);
  EXPECT_TRUE(hart::parseFrame(*reply).frame->burstMode);
}

TEST_F(SimulatorTest, OutOfRangeWritesAnswerWithTheCommandsCodes) {
  unlock(kUser);
  ASSERT_EQ(writeIndex(126, {0}).code, kOk);  // level in the customer unit: the PV unit may change
  struct Case {
    const char* what;
    std::uint8_t command;
    Bytes data;
    int code;
  };
  const std::vector<Case> cases = {
      {"empty calibration above the maximum measuring distance", 175, u16(45) + f32(25), kTooHigh},
      {"empty calibration below 0", 175, u16(45) + f32(-1), kTooLow},
      {"tube diameter below 1 mm", 175, u16(83) + f32(0.5f), kTooLow},
      {"tank shape that is no entry", 175, u16(36) + Bytes{7}, kInvalidValue},
      {"float that is not a number", 175, u16(45) + f32(std::nanf("")), kInvalidValue},
      {"damping above 10000 s", 34, f32(20000), kTooHigh},
      {"damping below 0", 34, f32(-1), kTooLow},
      {"response preambles above 20", 59, {30}, kTooHigh},
      {"response preambles below 4", 59, {2}, kTooLow},
      {"PV unit that is no customer unit", 44, {200}, kInvalidSelection},
      {"burst option that is no entry", 108, {9}, kInvalidSelection},
      {"burst mode that is no entry", 109, {2}, kInvalidSelection},
      {"too few bytes for a float", 175, u16(45) + Bytes{0x41}, kTooFewBytes},
      {"too few bytes for the damping", 34, {0x41, 0x20}, kTooFewBytes},
      {"too few bytes for the message", 17, Bytes(23, 0), kTooFewBytes},
  };
  for (const auto& c : cases) {
    const Reply reply = must(c.command, c.data);
    EXPECT_EQ(reply.code, c.code) << c.what;
    EXPECT_TRUE(reply.payload.empty()) << c.what;
  }
  EXPECT_EQ(sim.value("parEmptyCalibration"), Value{20.0});
  EXPECT_EQ(sim.value("parOutputDamping"), Value{3.0});

  // In range, the value is taken and echoed.
  const Reply damping = must(34, f32(12.5f));
  EXPECT_EQ(damping.code, kOk);
  EXPECT_EQ(damping.payload, f32(12.5f));
  EXPECT_EQ(must(59, {7}).code, kOk);
  EXPECT_EQ(sim.value("parPreambles"), Value{std::int64_t{7}}) << "the device parameter follows";
}

TEST_F(SimulatorTest, ClampRangeSetsTheNearestBoundWhereTheCommandListsIt) {
  unlock(kUser);
  sim.addFaults("clamp-range");
  const Reply high = writeIndex(45, f32(25));
  EXPECT_EQ(high.code, kNearest);
  EXPECT_EQ(high.payload, f32(20));
  EXPECT_EQ(sim.value("parEmptyCalibration"), Value{20.0});
  EXPECT_EQ(must(34, f32(-4)).code, kNearest);
  EXPECT_EQ(sim.value("parOutputDamping"), Value{0.0});
  EXPECT_EQ(must(59, {30}).code, kTooHigh) << "command 59 has no code 8";
}

// ---- index commands ----

TEST_F(SimulatorTest, ReadsParametersAndTableLinesByIndex) {
  struct Case {
    int index;
    Bytes expected;
  };
  const Case cases[] = {
      {36, {4}},               // parTankShape: flat ceiling
      {46, {0}},               // parOperationMode, the fixed-index form 0, 46
      {0, u16(0)},             // parOperationCode, the fixed-index form 0, 0
      {85, f32(20)},           // parAbsMaxMessDist
      {25, {45}},              // parDistanceUnit: metres
      {212, f32(0) + f32(0)},  // first table line: level, volume
  };
  for (const auto& c : cases) {
    const Reply reply = must(174, u16(c.index));
    EXPECT_EQ(reply.code, kOk) << c.index;
    EXPECT_EQ(reply.payload, c.expected) << c.index;
  }
  Bytes tag;
  hart::appendPackedAscii(tag, "QLR-SIM", 12);
  EXPECT_EQ(must(174, u16(371)).payload, tag) << "parTagNumber, packed";

  EXPECT_EQ(must(174, u16(1)).code, kInvalidSelection) << "no parameter 1";
  EXPECT_EQ(must(174, u16(244 + 1000)).code, kInvalidSelection);
  EXPECT_EQ(must(174, Bytes{0}).code, kTooFewBytes);
  EXPECT_EQ(must(142, Bytes{0}).payload, (Bytes{0, 3}));
  EXPECT_EQ(must(142, Bytes{89}).payload, (Bytes{89, 3}));
  EXPECT_EQ(must(142, Bytes{5}).code, kInvalidSelection);
  EXPECT_EQ(must(142).code, kTooFewBytes);
}

TEST_F(SimulatorTest, TheDevicesAccessCodesUnlockTheirParameters) {
  struct Case {
    int code;
    int index;  // a parameter of each handling rule
    Bytes value;
    int expected;
  };
  const Case cases[] = {
      {0, 36, {2}, kAccessRestricted},  // parTankShape, user
      {kUser, 36, {2}, kOk},
      {kUser, 192, Bytes(12, 0), kAccessRestricted},  // parSerialNumber, service
      {kService, 192, Bytes(12, 0), kOk},
      {kService, 64, {1}, kAccessRestricted},  // parDaaIndex1, debug
      {kDebug, 64, {1}, kOk},
      {kDebug, 59, f32(1), kAccessRestricted},  // parMeasuredValue, read-only
      {0, 68, {1}, kOk},                        // parAcknowledgeAlarm, always writable
      {0, 777, {1}, kInvalidSelection},         // no such parameter
  };
  for (const auto& c : cases) {
    unlock(c.code);
    const Reply reply = writeIndex(c.index, c.value);
    EXPECT_EQ(reply.code, c.expected) << "index " << c.index << " with code " << c.code;
    if (c.expected == kOk) {
      EXPECT_EQ(reply.payload, c.value) << "echo of index " << c.index;
    }
  }
  EXPECT_EQ(sim.parameter(36), Value{std::int64_t{2}});
}

TEST_F(SimulatorTest, OverspillProtectionLocksTheUserParameters) {
  unlock(kUser);
  ASSERT_EQ(writeIndex(46, {1}).code, kOk);  // german WHG
  EXPECT_EQ(writeIndex(36, {2}).code, kWriteProtected) << "unlocked, yet protected";
  EXPECT_EQ(writeIndex(0, u16(0)).code, kWriteProtected) << "the access code cannot be changed";
  Bytes message;
  hart::appendPackedAscii(message, "X", 24);
  EXPECT_EQ(must(17, message).code, kWriteProtected);
  EXPECT_EQ(must(34, f32(5)).code, kWriteProtected);
  EXPECT_EQ(must(6, {2}).code, kWriteProtected) << "the polling address is the communication address";
  EXPECT_EQ(must(15).payload[15], 1) << "write protect reported";
  EXPECT_EQ(writeIndex(68, {1}).code, kOk) << "alarm acknowledgement stays writable";
  EXPECT_EQ(writeIndex(46, {0}).code, kOk) << "the mode itself can be left";
  EXPECT_EQ(writeIndex(36, {2}).code, kOk);
}

// ---- linearisation ----

TEST_F(SimulatorTest, TableLinesAreWrittenInManualEntryOnly) {
  unlock(kUser);
  const Bytes line = f32(2.5f) + f32(1200);
  EXPECT_EQ(writeIndex(55, {241}).code, kAccessRestricted) << "level in the distance unit has no customer table";
  ASSERT_EQ(writeIndex(126, {0}).code, kOk);  // level in the customer unit
  EXPECT_EQ(writeIndex(213, line).code, kAccessRestricted) << "not in manual entry";
  ASSERT_EQ(writeIndex(55, {241}).code, kOk);
  const Reply written = writeIndex(213, line);
  EXPECT_EQ(written.code, kOk);
  EXPECT_EQ(written.payload, line);
  EXPECT_EQ(must(174, u16(213)).payload, line);
  EXPECT_EQ(sim.tableLine(2), std::make_pair(2.5, 1200.0));
  EXPECT_EQ(writeIndex(213, f32(50) + f32(0)).code, kTooHigh) << "level beyond the table's maximum";
  EXPECT_EQ(writeIndex(213, f32(1)).code, kTooFewBytes);
  // parTableNumber selects the line shown by the single-line parameters.
  ASSERT_EQ(writeIndex(61, {2}).code, kOk);
  EXPECT_EQ(must(174, u16(60)).payload, f32(1200));
}

TEST_F(SimulatorTest, RefusedManualEntryKeepsTheLinearisation) {
  unlock(kUser);
  ASSERT_EQ(writeIndex(126, {0}).code, kOk);
  sim.addFaults("refuse-manual-lin");
  EXPECT_EQ(writeIndex(55, {241}).code, kInvalidValue);
  EXPECT_EQ(must(174, u16(55)).payload, Bytes{0});
  EXPECT_EQ(writeIndex(55, {4}).code, kOk) << "other settings are taken";
}

TEST_F(SimulatorTest, ANewDistanceUnitConvertsTheDistances) {
  unlock(kUser);
  ASSERT_EQ(writeIndex(83, f32(254)).code, kOk);  // tube diameter, mm
  ASSERT_EQ(writeIndex(25, {49}).code, kOk);      // metres -> millimetres
  EXPECT_EQ(must(174, u16(85)).payload, f32(20000)) << "maximum measuring distance";
  EXPECT_EQ(must(174, u16(45)).payload, f32(20000)) << "empty calibration";
  EXPECT_EQ(must(174, u16(83)).payload, f32(254)) << "millimetres stay millimetres";
  EXPECT_EQ(must(1).payload, Bytes{49} + f32(12000)) << "the level follows in the new unit";
  ASSERT_EQ(writeIndex(25, {47}).code, kOk);  // -> inches
  EXPECT_NEAR(floatAt(must(174, u16(85)).payload, 0), 20 / 0.0254, 1e-2);
  EXPECT_FLOAT_EQ(floatAt(must(174, u16(83)).payload, 0), 10.0f) << "254 mm are 10 inches";
  EXPECT_EQ(writeIndex(25, {46}).code, kInvalidValue) << "46 is no distance unit";
}

// ---- status, restart, fixed current ----

TEST_F(SimulatorTest, ConfigurationChangedFlagIsSetByWritesAndClearedBy38) {
  const auto changed = [&] { return (must(1).status & hart::device_status::kConfigurationChanged) != 0; };
  EXPECT_FALSE(changed());
  EXPECT_EQ(writeIndex(36, {2}).code, kAccessRestricted);
  EXPECT_FALSE(changed()) << "a refused write changes nothing";
  EXPECT_EQ(writeIndex(68, {1}).code, kOk);
  EXPECT_TRUE(changed());
  const Reply reset = must(38);
  EXPECT_EQ(reset.code, kOk);
  EXPECT_FALSE(reset.status & hart::device_status::kConfigurationChanged);
  EXPECT_FALSE(changed());
}

TEST_F(SimulatorTest, ColdStartIsReportedOnceToEachMasterAfterPowerUpAndRestart) {
  const auto coldStart = [&](bool primary) {
    const auto reply = send(1, {}, primary);
    return reply && (reply->status & hart::device_status::kColdStart) != 0;
  };
  EXPECT_TRUE(coldStart(true));
  EXPECT_FALSE(coldStart(true));
  EXPECT_TRUE(coldStart(false));

  ASSERT_EQ(must(40, f32(12)).code, kAccessRestricted) << "fixed current needs a user code";
  unlock(kUser);
  ASSERT_EQ(must(40, f32(12)).code, kOk);
  EXPECT_FLOAT_EQ(floatAt(must(2).payload, 0), 12.0f);
  const Reply restart = must(42);
  EXPECT_EQ(restart.code, kOk);
  EXPECT_FALSE(restart.status & hart::device_status::kColdStart) << "the device answers before it restarts";
  EXPECT_EQ(sim.restarts(), 1u);
  EXPECT_TRUE(coldStart(true));
  EXPECT_TRUE(coldStart(false));
  EXPECT_FALSE(must(2).status & hart::device_status::kLoopCurrentFixed) << "a restart leaves fixed current";
  EXPECT_EQ(sim.value("parOperationCode"), Value{std::int64_t{kUser}}) << "the configuration stays";
}

TEST_F(SimulatorTest, FixedCurrentModeChecksItsBounds) {
  unlock(kUser);
  struct Case {
    float current;
    int code;
  };
  const Case cases[] = {{21, kTooHigh}, {2, kTooLow}, {12, kOk}, {0, kOk}};
  for (const auto& c : cases) EXPECT_EQ(must(40, f32(c.current)).code, c.code) << c.current;
  EXPECT_FALSE(must(1).status & hart::device_status::kLoopCurrentFixed) << "0 leaves the mode";
  EXPECT_EQ(must(40, Bytes{0x41}).code, kTooFewBytes);
  ASSERT_EQ(must(6, {1}).code, kOk);
  EXPECT_EQ(must(40, f32(12)).code, kMultidrop);
}

}  // namespace
