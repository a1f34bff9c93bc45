// What a test or the command line sets up in the device simulator: faults
// written as specs, and start values from a JSON data set, the simulator's
// own or one that an upload wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "host/component.hpp"
#include "session/data_set.hpp"
#include "support/fixture.hpp"
#include "support/settings.hpp"
#include "support/simulator_exchange.hpp"

namespace {

using namespace qvr::testing;
using nlohmann::json;
using qvr::host::Value;
using qvr::simulator::DataSetError;
using qvr::simulator::Fault;
using qvr::simulator::faultText;
using qvr::simulator::FaultTextError;
using qvr::simulator::parseFault;
using qvr::simulator::parseFaults;

// ---- fault specs ----

TEST(FaultSpec, ParsesEveryKindAndWritesItBack) {
  struct Case {
    const char* spec;
    Fault expected;
    const char* written;
  };
  const Case cases[] = {
      {"silent:1", {Fault::Kind::Silent, 1, 0}, "silent:1"},
      {"silent:*", {Fault::Kind::Silent, std::nullopt, 0}, "silent:*"},
      {"comm-error:174", {Fault::Kind::CommunicationError, 174, 0x08}, "comm-error:174=8"},
      {"comm-error:0x30=0x40", {Fault::Kind::CommunicationError, 48, 0x40}, "comm-error:48=64"},
      {"response:175=16", {Fault::Kind::ResponseCode, 175, 16}, "response:175=16"},
      {"status:*=0x80", {Fault::Kind::StatusBits, std::nullopt, 0x80}, "status:*=128"},
      {" refuse-manual-lin ", {Fault::Kind::RefuseManualLinearisation, std::nullopt, 0}, "refuse-manual-lin"},
      {"clamp-range", {Fault::Kind::ClampOutOfRange, std::nullopt, 0}, "clamp-range"},
      {"fail-exchange:3", {Fault::Kind::FailExchange, std::nullopt, 3}, "fail-exchange:3"},
  };
  for (const auto& c : cases) {
    const Fault fault = parseFault(c.spec);
    EXPECT_EQ(fault, c.expected) << c.spec;
    EXPECT_EQ(faultText(fault), c.written) << c.spec;
    EXPECT_EQ(parseFault(faultText(fault)), fault) << c.spec;
  }
  EXPECT_EQ(parseFaults("silent:1,status:2=0x10,refuse-manual-lin").size(), 3u);
}

TEST(FaultSpec, RejectsMalformedSpecs) {
  for (const char* spec :
       {"", "loud:1", "silent", "silent:", "silent:256", "silent:1=2", "silent:-1", "response:1", "response:1=128",
        "response:x=1", "status:1=0", "status:1=256", "comm-error:1=0", "comm-error:1=0x80", "fail-exchange:0",
        "fail-exchange:two", "refuse-manual-lin:3", "clamp-range:175", "silent:1,"})
    EXPECT_THROW(parseFaults(spec), FaultTextError) << '"' << spec << '"';
}

// ---- faults at work ----

using FaultTest = SimulatorExchange;

TEST_F(FaultTest, SilenceAndCommunicationErrors) {
  sim.addFaults("silent:1");
  EXPECT_FALSE(send(1));
  EXPECT_TRUE(send(2));
  sim.clearFaults();
  EXPECT_TRUE(send(1));

  sim.addFaults("comm-error:2,comm-error:3=0x40");
  for (const auto& [command, first] : {std::pair{2, 0x88}, std::pair{3, 0xC0}}) {
    const Reply reply = must(static_cast<std::uint8_t>(command));
    EXPECT_EQ(reply.code, first) << command;
    EXPECT_EQ(reply.status, 0) << command;
    EXPECT_TRUE(reply.payload.empty()) << command;
  }
  sim.clearFaults();
  sim.addFaults("silent:*");
  for (std::uint8_t command : {0, 1, 174}) EXPECT_FALSE(send(command)) << int(command);
}

TEST_F(FaultTest, InjectedErrorStopsTheCommandAndInjectedWarningLetsItRun) {
  sim.addFaults("response:175=6,response:48=8,response:1=6");
  const Reply refused = writeIndex(68, {1});
  EXPECT_EQ(refused.code, kDeviceError);
  EXPECT_TRUE(refused.payload.empty());
  EXPECT_EQ(sim.parameter(68), Value{std::int64_t{0}}) << "the write did not happen";
  EXPECT_FALSE(sim.configurationChanged());

  const Reply warned = must(48);
  EXPECT_EQ(warned.code, kNearest) << "8 is a warning of command 48: update in progress";
  EXPECT_EQ(warned.payload.size(), 6u);
  EXPECT_EQ(must(1).code, kDeviceError);
  EXPECT_EQ(must(2).code, kOk);
}

TEST_F(FaultTest, StatusBitsAreAddedToTheNamedCommandOnly) {
  sim.addFaults("status:1=0x80");
  must(2);  // the power-up cold start has been reported
  EXPECT_EQ(must(1).status, 0x80);
  EXPECT_EQ(must(2).status, 0);
  sim.addFaults("status:*=0x01");
  EXPECT_EQ(must(1).status, 0x81);
  EXPECT_EQ(must(2).status, 0x01);
  EXPECT_EQ(sim.deviceStatus(), 0) << "injected bits are not the device's own";
}

TEST_F(FaultTest, FailExchangeSilencesTheKthRequestOnly) {
  sim.addFaults("fail-exchange:2,fail-exchange:4");
  const std::vector<bool> answered = {true, false, true, false, true};
  for (std::size_t i = 0; i < answered.size(); ++i) EXPECT_EQ(send(1).has_value(), answered[i]) << "exchange " << i + 1;
  EXPECT_EQ(sim.exchanges(), answered.size());
}

// ---- settings ----

// Puts the codes of a settings text in force and the former ones back at
// the end.
class SettingsInForce {
 public:
  explicit SettingsInForce(const std::string& text) : saved_(*qvr::support::accessCodes()) { use(text); }
  ~SettingsInForce() {
    const auto join = [](const std::vector<std::int64_t>& codes) {
      std::string out;
      for (auto code : codes) out += (out.empty() ? "" : ", ") + std::to_string(code);
      return out;
    };
    use("user = " + join(saved_.user) + "\nservice = " + join(saved_.service) + "\ndebug = " + join(saved_.debug) +
        "\nservice_view = " + join(saved_.serviceView) + "\nservice_menu = " + join(saved_.serviceMenu) +
        "\nservice_menu_offline = " + join(saved_.serviceMenuOffline) + "\nmenu_read_only = " +
        join(saved_.menuReadOnly) + "\ndownload_unlock = " + std::to_string(saved_.downloadUnlock) + "\n");
  }

 private:
  static void use(const std::string& text) {
    const std::string path = ::testing::TempDir() + "simulator_codes.settings";
    std::ofstream(path) << text;
    std::string error;
    EXPECT_TRUE(qvr::support::useSettingsFile(path, &error)) << error;
    std::remove(path.c_str());
  }
  qvr::support::AccessCodes saved_;
};

using SettingsTest = SimulatorExchange;

// The codes are the device's own: a host's settings file does not change
// them, the simulator's options do. A code unlocks its level and the ones
// below.
TEST_F(SettingsTest, TheDeviceUnlocksWithItsOwnCodesNotTheHostSettings) {
  const int factoryUser = userCode();
  SettingsInForce hostCodes("user = 4321\nservice = 4322\ndebug = 4323\n");
  unlock(4321);
  EXPECT_EQ(writeIndex(36, {2}).code, kAccessRestricted) << "a code of the host's settings only";
  unlock(factoryUser);
  EXPECT_EQ(writeIndex(36, {2}).code, kOk) << "the device's factory user code";

  sim.setAccessCodes({.user = 1111, .service = 2222, .debug = 3333});
  struct Case {
    int code;
    int index;  // parTankShape (user), parSerialNumber (service), parDaaIndex1 (debug)
    Bytes value;
    int expected;
  };
  const Case cases[] = {
      {factoryUser, 36, {3}, kAccessRestricted},
      {1111, 36, {3}, kOk},
      {1111, 192, Bytes(12, 0), kAccessRestricted},
      {2222, 192, Bytes(12, 0), kOk},
      {2222, 36, {4}, kOk},
      {2222, 64, {1}, kAccessRestricted},
      {3333, 64, {1}, kOk},
      {3333, 36, {5}, kOk},
  };
  for (const auto& c : cases) {
    unlock(c.code);
    EXPECT_EQ(writeIndex(c.index, c.value).code, c.expected) << "index " << c.index << " with code " << c.code;
  }
}

// ---- data sets ----

using DataSetTest = SimulatorExchange;

TEST_F(DataSetTest, StartValuesByNameIndexTableAndStatus) {
  sim.loadDataSet(json::parse(R"({
    "values": {"tag": "tank-7", "date": "2023-05-01", "device_id": 4660, "parMeasuredDistance": 5},
    "parameters": {"36": 3, "85": 15.0},
    "table": [{"level": 0, "volume": 0}, {"level": 10, "volume": 4800}],
    "status": {"configurationChanged": true, "coldStart": false, "additional": [0, 0, 4, 0, 0, 0]}
  })"));
  EXPECT_EQ(sim.uniqueAddress(), qvr::hart::makeUniqueAddress(154, 15, 4660));
  const Reply texts = must(13);
  EXPECT_EQ(qvr::hart::decodePackedAscii(std::span(texts.payload).first(6)), "TANK-7  ") << "kept in upper case";
  EXPECT_EQ(qvr::hart::decodeDate(std::span(texts.payload).subspan(18, 3)), (qvr::hart::Date{1, 5, 2023}));
  EXPECT_EQ(sim.value("parTagNumber"), Value{std::string("TANK-7")}) << "one tag";
  EXPECT_EQ(must(174, u16(36)).payload, Bytes{3});
  EXPECT_EQ(must(174, u16(85)).payload, f32(15));
  EXPECT_EQ(must(174, u16(213)).payload, f32(10) + f32(4800));
  EXPECT_EQ(must(174, u16(243)).payload, f32(0) + f32(0)) << "lines not given are empty";
  EXPECT_FLOAT_EQ(floatAt(must(1).payload, 1), 15.0f) << "20 m empty, 5 m distance";
  const Reply status = must(48);
  EXPECT_EQ(status.payload, (Bytes{0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(status.status,
            qvr::hart::device_status::kConfigurationChanged | qvr::hart::device_status::kMoreStatusAvailable);
}

TEST_F(DataSetTest, AFaultyDataSetIsRefusedAsAWhole) {
  const char* faulty[] = {
      R"([1, 2])",
      R"({"extra": {}})",
      R"({"values": []})",
      R"({"values": {"noSuchVariable": 1}})",
      R"({"values": {"parTankShape": "flat"}})",
      R"({"values": {"tag": 12}})",
      R"({"values": {"device_type": 300}})",
      R"({"values": {"parTankShape": 2.5}})",
      R"({"values": {"tag": "TOO-LONG-TAG"}})",
      R"({"values": {"tag": "A~B"}})",
      R"({"values": {"date": "2023-13-01"}})",
      R"({"values": {"parOperationCode": -1}})",
      R"({"values": {"parTankShape": true}})",
      R"({"parameters": {"9999": 1}})",
      R"({"parameters": {"36x": 1}})",
      R"({"table": [{"level": 1}]})",
      R"({"table": [{"level": 1, "volume": "a"}]})",
      R"({"table": {}})",
      R"({"status": {"additional": [0, 0, 0, 0, 0]}})",
      R"({"status": {"additional": [0, 0, 0, 0, 0, 256]}})",
      R"({"status": {"coldStart": 1}})",
      R"({"status": {"burst": true}})",
  };
  for (const char* text : faulty) {
    // The good part comes first: it must not stay behind either.
    json dataSet = json::parse(text);
    if (dataSet.is_object()) dataSet["parameters"]["68"] = 1;
    EXPECT_THROW(sim.loadDataSet(dataSet), DataSetError) << text;
    EXPECT_EQ(sim.parameter(68), Value{std::int64_t{0}}) << text;
  }
  json tooLong = {{"table", json::array()}};
  for (int i = 0; i < 33; ++i) tooLong["table"].push_back({{"level", 0}, {"volume", 0}});
  EXPECT_THROW(sim.loadDataSet(tooLong), DataSetError);
}

TEST_F(DataSetTest, LoadsFromAFile) {
  const std::string path = ::testing::TempDir() + "simulator_data_set.json";
  std::ofstream(path) << R"({"values": {"message": "FROM A FILE"}})";
  sim.loadDataSetFile(path);
  EXPECT_EQ(sim.value("message"), Value{std::string("FROM A FILE")});
  std::remove(path.c_str());
  EXPECT_THROW(sim.loadDataSetFile(path), DataSetError);
  std::ofstream(path) << "{ not json";
  EXPECT_THROW(sim.loadDataSetFile(path), DataSetError);
  std::remove(path.c_str());
}

// ---- data sets an upload wrote ----

json uploadFrom(qvr::simulator::Simulator& device) {
  std::unique_ptr<qvr::host::IKernelInformation> kernel(QVR_CreateKernelInformation());
  qvr::session::TransferSettings settings;
  settings.uploadMenu = kernel->StdMenuEntry(1);
  settings.description = qvr::session::identityFromServerName(kernel->ServerName()).value();
  Component c;
  c.set("parOperationCodeOffP", std::int64_t{517});
  qvr::hart::InProcessTransport transport(device);
  return qvr::session::upload(c.host, c.model(), transport, settings);
}

TEST_F(DataSetTest, AnUploadStartsTheSameDevice) {
  json table = json::array();
  for (int k = 0; k < 32; ++k) table.push_back({{"level", 0.3 * k}, {"volume", 11.1 * k}});
  qvr::simulator::Simulator configured(json{{"values",
                                             {{"device_id", 4660},
                                              {"tag", "TANK-7"},
                                              {"date", "2023-05-01"},
                                              {"parTankShape", 2},
                                              {"parEmptyCalibration", 15.123},
                                              {"parLinearisation", 4},
                                              {"parLevelUllageMode", 0}}},  // the upload reads the table
                                            {"table", table}});
  const json uploaded = uploadFrom(configured);
  ASSERT_EQ(uploaded["values"]["tag"]["value"], "TANK-7");
  ASSERT_EQ(uploaded["table"][3]["volume"], static_cast<double>(static_cast<float>(11.1 * 3)));
  ASSERT_TRUE(uploaded["values"].contains("parOperationCodeOffP")) << "a host variable, to be skipped";

  const std::string path = ::testing::TempDir() + "simulator_uploaded_data_set.json";
  std::ofstream(path) << uploaded.dump(2);
  qvr::simulator::Simulator started;
  started.loadDataSetFile(path);
  std::remove(path.c_str());
  EXPECT_EQ(started.uniqueAddress(), qvr::hart::makeUniqueAddress(154, 15, 4660));
  EXPECT_EQ(uploadFrom(started), uploaded);
}

TEST_F(DataSetTest, AnUploadedDataSetThatDoesNotFitIsRefusedNamingTheFault) {
  const json good = {
      {"format", "QVR data set"},
      {"version", 1},
      {"device", {{"manufacturer_id", 154}, {"device_type", 15}, {"device_revision", 4}, {"device_id", 7}}},
      {"values",
       {{"parOutputDamping", {{"type", "float"}, {"value", "inf"}}},
        {"parOperationCodeOffP", {{"type", "unsigned"}, {"value", 517}}}}},
      {"table", json::array()}};
  sim.loadDataSet(good);
  EXPECT_EQ(sim.value("parOutputDamping"), Value{std::numeric_limits<double>::infinity()});
  EXPECT_EQ(sim.uniqueAddress(), qvr::hart::makeUniqueAddress(154, 15, 7));

  struct Case {
    const char* path;  // JSON pointer into the good data set
    json value;
    const char* named;
  };
  const Case cases[] = {
      {"/format", "other data", "\"format\" \"other data\" is unknown"},
      {"/version", 2, "version 2 is unknown"},
      {"/device/device_type", 16,
       "another device (manufacturer 154, device type 16, device revision 4); this device is manufacturer 154, "
       "device type 15, device revision 4"},
      {"/device/device_revision", 3, "another device"},
      {"/device/device_id", "7", "device.device_id"},
      {"/values/parTankShape",
       {{"type", "float"}, {"value", 2}},
       "values.parTankShape: the device holds a value of type enumerated"},
      {"/values/parTankShape", 2, "values.parTankShape: expected {\"type\", \"value\"}"},
      {"/values/tag", {{"type", "text"}, {"value", "TOO-LONG-TAG"}}, "values.tag"},
      {"/values/date", {{"type", "date"}, {"value", "2023-00-10"}}, "values.date"},
      {"/values/device_id", {{"type", "unsigned"}, {"value", -1}}, "values.device_id"},
      {"/table", json::parse(R"([{"level": 1}])"), "table[0]"},
      {"/status", json::object(), "unknown part \"status\""},
  };
  for (const auto& c : cases) {
    json dataSet = good;
    dataSet[json::json_pointer(c.path)] = c.value;
    dataSet["values"]["parMeasuredDistance"] = {{"type", "float"}, {"value", 3.5}};  // must not stay behind
    try {
      sim.loadDataSet(dataSet);
      ADD_FAILURE() << "taken: " << c.path;
    } catch (const DataSetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    EXPECT_NE(sim.value("parMeasuredDistance"), Value{3.5}) << c.path;
  }
}

}  // namespace
