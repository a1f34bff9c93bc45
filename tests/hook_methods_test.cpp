// The configuration changed flag, the restart and the upload and download
// hooks: their exchanges in order, the download verdicts, and the access
// code restored after a download whatever happened to the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/scripted_method_host.hpp"
#include "support/settings.hpp"

namespace {

using qvr::testing::append;
using qvr::testing::int16;
using qvr::testing::int32;
using qvr::testing::kSave;
using qvr::testing::Log;
using qvr::testing::ScriptedMethodHost;
using qvr::testing::send;

// Returns the last n log entries, or the whole log when it holds fewer. Tests use it to check how
// a run ended, whatever came before.
Log tail(const ScriptedMethodHost& h, std::size_t n) {
  // The check above keeps n within the log's size, so stepping back from end() stays in range.
  // Example: with a 10-entry log and n = 8, this gives entries 2 to 9.
  return n > h.log.size() ? h.log : Log{h.log.end() - static_cast<long>(n), h.log.end()};
}

// The numbers assigned to one variable, in order, whatever the width.
std::vector<long> assigned(const ScriptedMethodHost& h, const std::string& variable) {
  // Collects the trailing number of each "AssignInt <variable> <n>" or "AssignLong <variable> <n>"
  // entry, in log order. This lets a test compare values without caring which width the hook
  // wrote.
  std::vector<long> out;
  // The prefix ends in a blank, so a variable whose name merely starts with the requested one is
  // not matched. rfind with position 0 is a prefix test, and std::stol throws if the text after
  // the last blank is not a number.
  for (const auto& call : h.log)
    for (const std::string op : {"AssignInt ", "AssignLong "})
      if (call.rfind(op + variable + " ", 0) == 0) out.push_back(std::stol(call.substr(call.rfind(' ') + 1)));
  return out;
}

// ---- user commands ----

TEST(DeviceCommands, PromptThenCommand) {
  // Pairs each method with the exact prompt text it must show and the command it must send once
  // the user confirms.
  struct Case {
    const char* method;
    const char* prompt;
    const char* command;
  };
  const Case cases[] = {
      {"Reset_Config_changed_Flag", "Do you want to reset the 'Config Changed Flag' ?", "SendCommand 38"},
      {"Restart_Device", "Attention !   Device will be restarted !\r\n \r\n \r\n Loss of information possible !",
       "SendCommand 42"},
  };
  for (const auto& c : cases) {
    // Both runs share this prefix. A confirmed run adds the command, and a refused run must stop
    // right here.
    const Log prompt{"ExecuteMethodBody " + std::string(c.method), "GetMethodContext " + std::string(c.method),
                     "SetPromptList", "Acknowledge " + std::string(c.prompt) + " 0"};
    ScriptedMethodHost confirmed;
    confirmed.run(c.method);
    Log expected = prompt;
    expected.push_back(c.command);
    EXPECT_EQ(confirmed.log, expected) << c.method;

    ScriptedMethodHost refused;  // the user aborts the prompt
    // Exchange 1 is the prompt, so failing it models the user aborting. No command may follow.
    refused.abortAt = {1};
    refused.run(c.method);
    EXPECT_EQ(refused.log, prompt) << c.method;
  }
}

// The byte buffer is made and sized before the method context is fetched. A message is shown only
// for a nonzero response code on a send that completed.
TEST(ResetCCF, BufferBeforeContextAndMessageOnlyForAnError) {
  const Log exchange{"ExecuteMethodBody __QVR__ResetCCFMethod",
                     "NewByteBuffer",
                     "Size 3",
                     "GetMethodContext __QVR__ResetCCFMethod",
                     "SetNoDeviceHandling 0",
                     "SetResponseCodeHandling 0",
                     "SetDeviceStatusHandling 255 0",
                     "SetExtendedStatusHandling 255 0",
                     "SendWithStatus 38"};
  // An aborted send must show nothing, even with response code 5 set. A code of 0 shows nothing
  // either.
  struct Case {
    std::uint8_t responseCode;
    bool abortAtSend;
    Log message;
  };
  const Case cases[] = {
      {0, false, {}},
      {5, false, {"DisplayResponseStatus 38 5"}},
      {16, false, {"DisplayResponseStatus 38 16"}},
      {5, true, {}},
  };
  for (const auto& c : cases) {
    ScriptedMethodHost h;
    h.responseCode = c.responseCode;
    // The SendWithStatus is the first exchange, so the log must end at the send.
    if (c.abortAtSend) h.abortAt = {1};
    h.run("__QVR__ResetCCFMethod");
    Log expected = exchange;
    // Empty for a success or an abort, so only the error cases add the DisplayResponseStatus
    // entry.
    append(expected, c.message);
    EXPECT_EQ(h.log, expected) << "response " << int(c.responseCode) << (c.abortAtSend ? " aborted" : "");
  }
}

// ---- upload ----

TEST(Upload, InitReadsThePollingAddress) {
  ScriptedMethodHost h;
  h.run("__QVR__init_upload");
  // Index 13 is set before the 174/1 read, and the save follows it.
  EXPECT_EQ(h.log, (Log{"ExecuteMethodBody __QVR__init_upload", "GetMethodContext __QVR__init_upload",
                        "SetDeviceStatusHandling 255 0", "SetResponseCodeHandling 0", int16("variable_array_index", 13),
                        send(174, 1), kSave}));
}

TEST(Upload, PreReadsTheTableInOrder) {
  ScriptedMethodHost h;
  h.run("__QVR__pre_upload");
  Log expected{
      "ExecuteMethodBody __QVR__pre_upload", "GetMethodContext __QVR__pre_upload", "SetDeviceStatusHandling 255 0",
      "SetResponseCodeHandling 0",           "SetResponseCodeHandling 0",          "SetExtendedStatusHandling 255 0",
      int32("StatusCallback_StdLin", 11),    int32("ProgressCallback_StdLin", 0),  kSave,
      "IntValue parLevelUllageMode",         "IntValue parLevelUllageMode"};
  for (int line = 212; line <= 243; ++line)
    append(expected,
           {int32("Lin2index", line), kSave, send(174, 2), int32("ProgressCallback_StdLin", line - 211), kSave});
  // The closing status 12 also resets progress to 0.
  append(expected, {int32("StatusCallback_StdLin", 12), int32("ProgressCallback_StdLin", 0), kSave});
  EXPECT_EQ(h.log, expected);
}

TEST(Upload, PostReportsItsStatuses) {
  ScriptedMethodHost h;
  h.run("__QVR__post_upload");
  EXPECT_EQ(h.log, (Log{"ExecuteMethodBody __QVR__post_upload", "GetMethodContext __QVR__post_upload",
                        int32("StatusCallback_StdLin", 13), kSave, int32("StatusCallback_StdLin", 14), kSave}));
}

// The table moves only in the modes in customer unit; the statuses are
// reported in every mode.
TEST(TableHooks, TableLinesFollowTheMode) {
  struct Case {
    const char* method;
    const char* lineSend;
    std::vector<long> statuses;
  };
  const Case cases[] = {
      {"__QVR__pre_upload", "SendCommandTrans 174 2", {11, 12}},
      {"__QVR__post_download", "SendCommandTrans 175 2", {15, 16, 17, 19, 20, 18}},
  };
  for (const auto& c : cases) {
    // Only modes 0 and 2 transfer the 32 lines. Every mode reads the mode twice and reports the
    // same statuses.
    for (std::int64_t mode : {0, 1, 2, 3}) {
      ScriptedMethodHost h;
      h.values["parLevelUllageMode"] = mode;
      h.run(c.method);
      const bool inCustomerUnit = mode == 0 || mode == 2;
      EXPECT_EQ(h.calls(c.lineSend).size(), inCustomerUnit ? 32u : 0u) << c.method << " mode " << mode;
      EXPECT_EQ(assigned(h, "StatusCallback_StdLin"), c.statuses) << c.method << " mode " << mode;
      EXPECT_EQ(h.calls("IntValue parLevelUllageMode").size(), 2u) << c.method << " mode " << mode;
      if (inCustomerUnit) {
        const auto progress = assigned(h, "ProgressCallback_StdLin");
        ASSERT_EQ(progress.size(), 34u) << c.method;
        EXPECT_EQ(progress[1], 1) << c.method << ": the first line is line 1";
        EXPECT_EQ(progress[32], 32) << c.method;
        EXPECT_EQ(progress.back(), 0) << c.method;
      }
    }
  }
}

// ---- download ----

TEST(Download, InitResetsTheVerdictThenJudgesTheOperationMode) {
  struct Case {
    std::int64_t operationMode;
    std::int64_t verdict;
  };
  // Only operation mode 1 yields verdict 1. Modes 0 and 2 keep the reset value 0.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 0}}) {
    ScriptedMethodHost h;
    // The leftover 2 proves the hook clears the verdict before reading, not just when it judges.
    h.values["__QVR__abort_process"] = 2;  // left over from an earlier download
    // The device answers the 174/3 exchange by storing the mode that the hook's LongValue read
    // then sees.
    h.device = [&](ScriptedMethodHost& host, std::int32_t command, std::int32_t transaction) {
      if (command == 174 && transaction == 3) host.values["parOperationMode_DIAGNOSTIC"] = c.operationMode;
    };
    h.run("__QVR__init_download");
    Log expected{"ExecuteMethodBody __QVR__init_download",
                 "GetMethodContext __QVR__init_download",
                 int16("__QVR__abort_process", 0),
                 kSave,
                 "SetDeviceStatusHandling 255 0",
                 "SetResponseCodeHandling 0",
                 send(174, 3),
                 "LongValue parOperationMode_DIAGNOSTIC"};
    // Only the rejecting verdict adds a second assignment and save.
    if (c.verdict == 1) append(expected, {int16("__QVR__abort_process", 1), kSave});
    EXPECT_EQ(h.log, expected) << "operation mode " << c.operationMode;
    EXPECT_EQ(h.value("__QVR__abort_process"), c.verdict) << "operation mode " << c.operationMode;
  }
}

TEST(Download, InitAbortedAtTheReadLeavesNoStaleVerdict) {
  ScriptedMethodHost h;
  h.values["__QVR__abort_process"] = 1;
  // The reset comes before the first exchange, so failing the 174/3 read still leaves 0 and ends
  // the log at that send.
  h.abortAt = {1};
  h.run("__QVR__init_download");
  EXPECT_EQ(h.value("__QVR__abort_process"), 0);
  EXPECT_EQ(h.log.back(), send(174, 3));
}

// A device with access code 58214 and the data set's code under test.
ScriptedMethodHost lockedDevice(std::int64_t dataSetCode) {
  // The hook reads the data set's code through parOperationCodeOffP. The device reports 58214 only
  // when answering 174/4.
  ScriptedMethodHost h;
  h.values["parOperationCodeOffP"] = dataSetCode;
  h.device = [](ScriptedMethodHost& host, std::int32_t command, std::int32_t transaction) {
    if (command == 174 && transaction == 4) host.values["parOperationCode_DIAGNOSTIC"] = 58214;
  };
  return h;
}

// This is the sequence every pre-download run shares. It marks the download active, reads through
// index 13, then reads the device's access code and keeps it in parOperationCode_BACKUP. Finally
// it reads through index 46 and takes the data set's code.
Log preDownloadReads() {
  return {"ExecuteMethodBody __QVR__pre_download",
          "GetMethodContext __QVR__pre_download",
          int16("DownloadActive", 1),
          "SetDeviceStatusHandling 255 0",
          "SetResponseCodeHandling 0",
          int16("variable_array_index", 13),
          send(174, 1),
          kSave,
          send(174, 4),
          "LongValue parOperationCode_DIAGNOSTIC",
          int32("parOperationCode_BACKUP", 58214),
          int16("variable_array_index", 46),
          kSave,
          send(174, 1),
          "IntValue parOperationCodeOffP"};
}

TEST(Download, PreUnlocksOnlyForAnUnlockingDataSet) {
  struct Case {
    std::int64_t dataSetCode;
    bool unlocks;
  };
  // The unlocking codes 517, 729 and 864 are the user list that DownloadWithSettings puts back. 0,
  // 653 and the device's own 58214 do not unlock.
  for (const Case c :
       {Case{517, true}, Case{729, true}, Case{864, true}, Case{0, false}, Case{653, false}, Case{58214, false}}) {
    ScriptedMethodHost h = lockedDevice(c.dataSetCode);
    h.run("__QVR__pre_download");
    Log expected = preDownloadReads();
    if (c.unlocks)
      append(expected, {int32("parOperationCode_DIAGNOSTIC", 517), send(175, 4)});
    else
      append(expected, {int16("__QVR__abort_process", 2), kSave});
    EXPECT_EQ(h.log, expected) << "data set code " << c.dataSetCode;
    EXPECT_EQ(h.value("__QVR__abort_process"), c.unlocks ? 0 : 2) << "data set code " << c.dataSetCode;
    // DownloadActive stays 1 whether or not the data set unlocks.
    EXPECT_EQ(h.value("DownloadActive"), 1) << "data set code " << c.dataSetCode;
  }
}

TEST(Download, PreAbortedKeepsDownloadActive) {
  // Exchanges 1 to 3 are the 174/1, 174/4 and 174/1 reads. The exchange count equal to the abort
  // point shows the hook stops there without unlocking.
  for (int at : {1, 2, 3}) {
    ScriptedMethodHost h = lockedDevice(517);
    h.abortAt = {at};
    h.run("__QVR__pre_download");
    EXPECT_EQ(h.exchanges, at);
    EXPECT_EQ(h.value("DownloadActive"), 1) << "aborted at exchange " << at;
    EXPECT_TRUE(h.calls(send(175, 4)).empty()) << "aborted at exchange " << at;
  }
}

// The unlocking codes and the code written come from the settings in force.
class DownloadWithSettings : public ::testing::Test {
 protected:
  void use(const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // loaded.
    std::ofstream(path_) << text;
    std::string error;
    ASSERT_TRUE(qvr::support::useSettingsFile(path_, &error)) << error;
  }
  // Puts back the user codes 517, 729, 864 and unlock 517 that the other download tests expect,
  // then removes the file once it is loaded.
  void TearDown() override {
    use("user = 517, 729, 864\ndownload_unlock = 517\n");
    std::remove(path_.c_str());
  }

 private:
  std::string path_ = ::testing::TempDir() + "hook_methods_test.settings";
};

TEST_F(DownloadWithSettings, UnlockCodesComeFromTheSettings) {
  use("user = 111, 222\ndownload_unlock = 4242\n");
  struct Case {
    std::int64_t dataSetCode;
    std::vector<long> written;
  };
  // With user codes 111 and 222, both write 4242, while 517 no longer unlocks and leaves verdict 2
  // with nothing written.
  for (const Case& c : {Case{222, {4242}}, Case{111, {4242}}, Case{517, {}}}) {
    ScriptedMethodHost h = lockedDevice(c.dataSetCode);
    h.run("__QVR__pre_download");
    EXPECT_EQ(assigned(h, "parOperationCode_DIAGNOSTIC"), c.written) << "data set code " << c.dataSetCode;
    // Each written code is sent once with 175/4, so the counts match.
    EXPECT_EQ(h.calls(send(175, 4)).size(), c.written.size()) << "data set code " << c.dataSetCode;
    EXPECT_EQ(h.value("__QVR__abort_process"), c.written.empty() ? 2 : 0) << "data set code " << c.dataSetCode;
  }
}

// The device's side of a post-download: the access code it holds, written
// with command 175 transaction 4 and read back through index 0.
struct AccessCodeDevice {
  // Starts at 517, the code a successful pre-download leaves on the device.
  std::int64_t code = 517;  // unlocked by the pre-download hook
  void operator()(ScriptedMethodHost& h, std::int32_t command, std::int32_t transaction) {
    if (command == 175 && transaction == 4) code = h.value("parOperationCode_DIAGNOSTIC");
    // The read-back happens only through index 0, which is how the restored code reaches
    // parOperationCode.
    if (command == 174 && transaction == 1 && h.value("variable_array_index") == 0) h.values["parOperationCode"] = code;
  }
};

ScriptedMethodHost afterDownload(AccessCodeDevice& device) {
  ScriptedMethodHost h;
  h.values["DownloadActive"] = 1;
  h.values["parOperationCode_BACKUP"] = 58214;
  h.values["parLinearisation"] = 4;
  h.device = std::ref(device);
  return h;
}

// The backed-up code is written with 175/4 and read back through index 0 with 174/1. Only then is
// DownloadActive cleared.
const Log kRestoreAccessCode{"LongValue parOperationCode_BACKUP",
                             int32("parOperationCode_DIAGNOSTIC", 58214),
                             send(175, 4),
                             int32("variable_array_index", 0),
                             kSave,
                             send(174, 1),
                             int16("DownloadActive", 0),
                             kSave};

TEST(Download, PostWritesTheTableThenRestoresTheLock) {
  AccessCodeDevice device;
  ScriptedMethodHost h = afterDownload(device);
  h.run("__QVR__post_download");

  // Linearisation is read, set to 241 and sent through index 55 before the lines. It is restored
  // to the read value 4 afterwards.
  Log expected{"ExecuteMethodBody __QVR__post_download",
               "GetMethodContext __QVR__post_download",
               "SetDeviceStatusHandling 255 0",
               "SetResponseCodeHandling 0",
               "SetExtendedStatusHandling 255 0",
               "SetCommErrorHandling 1",
               int32("StatusCallback_StdLin", 15),
               int32("ProgressCallback_StdLin", 0),
               kSave,
               int32("StatusCallback_StdLin", 16),
               kSave,
               int32("StatusCallback_StdLin", 17),
               kSave,
               "IntValue parLevelUllageMode",
               "IntValue parLevelUllageMode",
               "IntValue parLinearisation",
               int16("parLinearisation", 241),
               int32("variable_array_index", 55),
               kSave,
               send(175, 1)};
  for (int line = 212; line <= 243; ++line)
    append(expected,
           {int16("Lin2index", line), kSave, send(175, 2), int32("ProgressCallback_StdLin", line - 211), kSave});
  // The put-back is exchange 34. The restore's 175/4 and 174/1 are exchanges 35 and 36.
  append(expected, {int16("parLinearisation", 4), int32("variable_array_index", 55), kSave, send(175, 1),
                    int32("StatusCallback_StdLin", 19), kSave, int32("StatusCallback_StdLin", 20), kSave,
                    int32("StatusCallback_StdLin", 18), int32("ProgressCallback_StdLin", 0), kSave});
  append(expected, kRestoreAccessCode);
  EXPECT_EQ(h.log, expected);
  EXPECT_EQ(device.code, 58214);
  EXPECT_EQ(h.value("parOperationCode"), 58214);
  EXPECT_EQ(h.value("DownloadActive"), 0);
}

// An abort anywhere in the table transfer still locks the device again and
// ends the download; nothing after the table's abort is reported.
TEST(Download, PostAbortedInTheTableStillRestoresTheLock) {
  struct Case {
    const char* where;
    std::set<int> abortAt;
  };
  // Abort points follow the exchange numbering: 1 is the first 175/1, lines occupy 2 to 33, and 34
  // is the linearisation put back.
  const Case cases[] = {
      {"manual table entry", {1}},
      {"line 1", {2}},
      {"line 5", {6}},
      {"line 32", {33}},
      {"linearisation put back", {34}},
      {"line 5, and the restoring exchanges fail too", {6, 7, 8}},
  };
  for (const auto& c : cases) {
    AccessCodeDevice device;
    ScriptedMethodHost h = afterDownload(device);
    h.abortAt = c.abortAt;
    h.run("__QVR__post_download");

    EXPECT_EQ(tail(h, kRestoreAccessCode.size()), kRestoreAccessCode) << c.where;
    EXPECT_EQ(h.value("DownloadActive"), 0) << c.where;
    // Statuses 19, 20 and 18 come after the table, so an abort inside it must suppress them.
    EXPECT_EQ(assigned(h, "StatusCallback_StdLin"), (std::vector<long>{15, 16, 17})) << c.where;
    // After the abort only the two restoring exchanges run. Example: abort at 6 gives 8 exchanges,
    // and so does {6, 7, 8}, where those two fail as well.
    EXPECT_EQ(h.exchanges, *c.abortAt.begin() + 2) << c.where;
    // The device code is checked only when the restoring exchanges themselves succeed.
    if (c.abortAt.size() == 1) {
      EXPECT_EQ(device.code, 58214) << c.where;
    }
  }
}

// Outside the table the hook ends where the abort happened.
TEST(Download, PostAbortedWhileRestoringEndsThere) {
  struct Case {
    int abortAt;
    Log last;
  };
  // 35 is the restore's 175/4 and 36 its 174/1 read-back. Failing either leaves DownloadActive at
  // 1, because clearing it comes last.
  for (const Case& c : {Case{35, {send(175, 4)}}, Case{36, {kSave, send(174, 1)}}}) {
    AccessCodeDevice device;
    ScriptedMethodHost h = afterDownload(device);
    h.abortAt = {c.abortAt};
    h.run("__QVR__post_download");
    EXPECT_EQ(tail(h, c.last.size()), c.last) << "aborted at exchange " << c.abortAt;
    EXPECT_EQ(h.value("DownloadActive"), 1) << "aborted at exchange " << c.abortAt;
  }
}

}  // namespace
