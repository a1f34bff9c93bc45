// Reading and writing the linearisation table: the exchanges and reports in
// order, the device refusing manual table entry, and aborts at any exchange.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scripted_method_host.hpp"

namespace {

using qvr::testing::append;
using qvr::testing::int16;
using qvr::testing::int32;
using qvr::testing::kSave;
using qvr::testing::Log;
using qvr::testing::ScriptedMethodHost;
using qvr::testing::send;

// The numbers assigned to one variable, in order, whatever the width.
std::vector<long> assigned(const ScriptedMethodHost& h, const std::string& variable) {
  std::vector<long> out;
  for (const auto& call : h.log)
    for (const char* op : {"AssignInt ", "AssignLong "})
      if (call.rfind(op + variable + " ", 0) == 0) out.push_back(std::stol(call.substr(call.rfind(' ') + 1)));
  return out;
}

std::vector<long> range(long first, long last) {
  std::vector<long> out;
  for (long v = first; v <= last; ++v) out.push_back(v);
  return out;
}

// The device's side of the write: it keeps what the host writes with
// parLevelUllageMode written with command 175, and answers the read-back
// of parLinearisation with `linearisation` (241 accepted, else refused).
struct Device {
  std::int64_t linearisation = 241;
  std::int64_t modeWritten = -1;

  void operator()(ScriptedMethodHost& h, std::int32_t command, std::int32_t transaction) {
    if (transaction != 1) return;
    const auto index = h.value("variable_array_index");
    if (command == 175 && index == 126) modeWritten = h.value("parLevelUllageMode");
    if (command == 174 && index == 55) h.values["parLinearisation"] = linearisation;
  }
};

TEST(ReadTable, ExchangesAndReportsInOrder) {
  ScriptedMethodHost h;
  h.run("ReadTableFromDevice_StdLin");

  Log expected{"ExecuteMethodBody ReadTableFromDevice_StdLin",
               "GetMethodContext ReadTableFromDevice_StdLin",
               int16("Lin2index", 212),
               "SetCommStatusHandling 127 1",
               "SetCommErrorHandling 1",
               "SetNoDeviceHandling 0",
               "SetDeviceStatusHandling 255 0",
               int32("ProgressCallback_StdLin", 0),
               int32("StatusCallback_StdLin", 0),
               kSave,
               int32("StatusCallback_StdLin", 7),
               kSave,
               "AddAbortMethod abort_ReadTableFromDevice_StdLin",
               int16("variable_array_index", 26),
               send(174, 1),
               kSave};
  for (int line = 212; line <= 243; ++line)
    append(expected, {int16("Lin2index", line), send(174, 2), int32("ProgressCallback_StdLin", line - 211), kSave});
  append(expected, {int32("StatusCallback_StdLin", 8), int32("ProgressCallback_StdLin", 0), kSave});
  EXPECT_EQ(h.log, expected);
}

TEST(WriteTable, ExchangesAndReportsInOrder) {
  ScriptedMethodHost h;
  h.values["parCustomerUnit"] = 57;
  h.run("WriteTableToDevice_StdLin");

  Log expected{"ExecuteMethodBody WriteTableToDevice_StdLin",
               "GetMethodContext WriteTableToDevice_StdLin",
               int16("Lin2index", 212),
               "SetCommStatusHandling 127 1",
               "SetCommErrorHandling 1",
               "SetNoDeviceHandling 1",
               "SetDeviceStatusHandling 255 0",
               "AssignVariable parCustomerUnit_BUFFER parCustomerUnit",
               int16("StatusCallback_StdLin", 0),
               int16("ProgressCallback_StdLin", 0),
               kSave,
               int16("StatusCallback_StdLin", 9),
               kSave,
               "AddAbortMethod abort_WriteTableToDevice_StdLin",
               int16("variable_array_index", 126),
               kSave,
               send(174, 1),
               "IntValue parLevelUllageMode",
               int16("variable_array_index", 126),
               kSave,
               send(175, 1),
               int16("parLinearisation", 241),
               int16("variable_array_index", 55),
               kSave,
               send(175, 1),
               send(174, 1),
               "IntValue parLinearisation",
               "AssignVariable parCustomerUnit parCustomerUnit_BUFFER",
               int16("variable_array_index", 26),
               kSave,
               send(175, 1)};
  for (int line = 212; line <= 243; ++line)
    append(expected, {int16("Lin2index", line), send(175, 2), int16("ProgressCallback_StdLin", line - 211), kSave});
  append(expected, {int32("StatusCallback_StdLin", 19), kSave, int16("parLinearisation", 4),
                    int16("variable_array_index", 55), kSave, send(175, 1), int32("StatusCallback_StdLin", 20), kSave,
                    int32("StatusCallback_StdLin", 10), kSave, int32("ProgressCallback_StdLin", 0), kSave});
  EXPECT_EQ(h.log, expected);
  EXPECT_EQ(h.value("parCustomerUnit"), 57);
}

// The table editor counts lines from 1 in both directions.
TEST(TableTransfer, ProgressIsTheLineNumber) {
  for (const char* method : {"ReadTableFromDevice_StdLin", "WriteTableToDevice_StdLin"}) {
    ScriptedMethodHost h;
    h.run(method);
    std::vector<long> expected{0};
    for (long line : range(1, 32)) expected.push_back(line);
    expected.push_back(0);
    EXPECT_EQ(assigned(h, "ProgressCallback_StdLin"), expected) << method;
  }
}

TEST(WriteTable, ModeInDistanceUnitIsWrittenInCustomerUnit) {
  struct Case {
    std::int64_t deviceMode, written;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 2}}) {
    ScriptedMethodHost h;
    Device device;
    h.device = [&](ScriptedMethodHost& host, std::int32_t command, std::int32_t transaction) {
      if (command == 174 && transaction == 1 && host.value("variable_array_index") == 126)
        host.values["parLevelUllageMode"] = c.deviceMode;
      device(host, command, transaction);
    };
    h.run("WriteTableToDevice_StdLin");
    EXPECT_EQ(device.modeWritten, c.written) << "device mode " << c.deviceMode;
    EXPECT_EQ(h.calls(send(175, 2)).size(), 32u) << "device mode " << c.deviceMode;
  }
}

TEST(WriteTable, DeviceRefusingManualEntryGetsNoLine) {
  for (std::int64_t kept : {0, 4, 240}) {
    ScriptedMethodHost h;
    Device device;
    device.linearisation = kept;
    h.device = std::ref(device);
    h.run("WriteTableToDevice_StdLin");
    EXPECT_TRUE(h.calls(send(175, 2)).empty()) << kept;
    EXPECT_TRUE(h.calls("AssignVariable parCustomerUnit parCustomerUnit_BUFFER").empty()) << kept;
    EXPECT_EQ(assigned(h, "StatusCallback_StdLin"), (std::vector<long>{0, 9, 21})) << kept;
    EXPECT_EQ(assigned(h, "ProgressCallback_StdLin"), (std::vector<long>{0})) << kept;
    EXPECT_EQ((Log{h.log.end() - 2, h.log.end()}), (Log{int32("StatusCallback_StdLin", 21), kSave})) << kept;
  }
}

TEST(ReadTable, AbortAtLineFiveKeepsLinesOneToFour) {
  ScriptedMethodHost h;
  h.abortAt = {6};  // the customer unit, then lines 1 to 5
  std::vector<long> linesRead;
  h.device = [&](ScriptedMethodHost& host, std::int32_t command, std::int32_t transaction) {
    if (command == 174 && transaction == 2) linesRead.push_back(host.value("Lin2index") - 211);
  };
  h.run("ReadTableFromDevice_StdLin");

  EXPECT_EQ(linesRead, range(1, 4));
  EXPECT_EQ(h.value("StatusCallback_StdLin"), 21);
  EXPECT_EQ(h.value("ProgressCallback_StdLin"), 0);
  const Log tail{send(174, 2),
                 "ExecuteMethodBody abort_ReadTableFromDevice_StdLin (in abort)",
                 "GetMethodContext abort_ReadTableFromDevice_StdLin",
                 int32("StatusCallback_StdLin", 21),
                 int32("ProgressCallback_StdLin", 0),
                 kSave};
  EXPECT_EQ((Log{h.log.end() - static_cast<long>(tail.size()), h.log.end()}), tail);
}

// Whichever exchange ends in abort, the transfer makes no further step and
// only the abort method's report follows.
TEST(TableTransfer, AbortAtAnyExchangeEndsWithTheAbortReport) {
  struct Case {
    const char* method;
    int exchanges;
    Log abortReport;
  };
  const Case cases[] = {
      {"ReadTableFromDevice_StdLin",
       33,
       {"ExecuteMethodBody abort_ReadTableFromDevice_StdLin (in abort)",
        "GetMethodContext abort_ReadTableFromDevice_StdLin", int32("StatusCallback_StdLin", 21),
        int32("ProgressCallback_StdLin", 0), kSave}},
      {"WriteTableToDevice_StdLin",
       38,
       {"ExecuteMethodBody abort_WriteTableToDevice_StdLin (in abort)",
        "GetMethodContext abort_WriteTableToDevice_StdLin", int16("StatusCallback_StdLin", 21),
        int16("ProgressCallback_StdLin", 0), kSave}},
  };
  for (const auto& c : cases) {
    {
      ScriptedMethodHost h;
      h.run(c.method);
      EXPECT_EQ(h.exchanges, c.exchanges) << c.method;
    }
    for (int at = 1; at <= c.exchanges; ++at) {
      ScriptedMethodHost h;
      h.abortAt = {at};
      h.run(c.method);
      EXPECT_EQ(h.exchanges, at) << c.method << " aborted at exchange " << at;
      ASSERT_GT(h.log.size(), c.abortReport.size());
      const Log tail{h.log.end() - static_cast<long>(c.abortReport.size()), h.log.end()};
      EXPECT_EQ(tail, c.abortReport) << c.method << " aborted at exchange " << at;
      EXPECT_EQ(h.log[h.log.size() - c.abortReport.size() - 1].rfind("SendCommandTrans ", 0), 0u)
          << c.method << " aborted at exchange " << at;
    }
  }
}

}  // namespace
