// The configuration changed flag, the restart, and the hooks the host runs
// around an upload (device -> host) and a download (data set -> device).
// The download hooks refuse a device in WHG mode or a data set that would
// lock the device, unlock the device for the transfer and lock it again
// afterwards; upload and download also carry the linearisation table, which
// the host's own parameter transfer leaves out.
#include <algorithm>

#include "host/required.hpp"
#include "methods/bodies.hpp"
#include "methods/table_protocol.hpp"
#include "support/settings.hpp"

namespace qvr::methods::bodies {

namespace {

constexpr std::int32_t kResetConfigChangedFlag = 38;
constexpr std::int32_t kDeviceReset = 42;

// __QVR__abort_process: the hooks' verdict on the download.
constexpr const char* kAbortProcess = "__QVR__abort_process";
constexpr std::int32_t kContinue = 0;
constexpr std::int32_t kDeviceInWhgMode = 1;
constexpr std::int32_t kDeviceLocked = 2;
constexpr std::int32_t kWhgMode = 1;

constexpr const char* kDownloadActive = "DownloadActive";

void status(Execution& x, std::int32_t value) { x.assign(kStatus, value, Width::Int32); }
void progress(Execution& x, std::int32_t value) { x.assign(kProgress, value, Width::Int32); }

// The table lines move only in the modes in customer unit (0 level,
// 2 ullage). The mode is read twice, as the host has always seen it.
bool tableInCustomerUnit(Execution& x) {
  const std::int32_t first = x.intValue("parLevelUllageMode");
  const std::int32_t second = x.intValue("parLevelUllageMode");
  return first == 0 || second == 2;
}

bool isUnlockingCode(std::int64_t code) {
  const auto codes = support::accessCodes();
  return std::find(codes->user.begin(), codes->user.end(), code) != codes->user.end();
}

// After a download: the device gets back the access code it had before and
// the download is over. On the normal path every exchange makes the abort
// check. After an abort the download must not end with the device unlocked,
// so the exchanges go to the context without a check that would cut them
// short again.
enum class Path { Normal, AfterAbort };

bool restoreExchange(Execution& x, Path path, std::int32_t command, std::int32_t transaction) {
  if (path == Path::Normal) return x.send(command, transaction);
  x.context().SendCommandTrans(command, transaction);
  return false;
}

void restoreAccessCode(Execution& x, Path path) {
  x.assign("parOperationCode_DIAGNOSTIC", x.longValue("parOperationCode_BACKUP"), Width::Int32);  // 5
  if (restoreExchange(x, path, kWrite, kAccessCodeTransaction)) return;
  x.assign(kParameterIndex, kOperationCodeIndex, Width::Int32);  // 6: read parOperationCode
  x.save();
  if (restoreExchange(x, path, kRead, kIndexTransaction)) return;
  x.assign(kDownloadActive, 0, Width::Int16);  // 7
  x.save();
}

// Post-download step 3: the table written with the device in manual table
// entry, then the device's linearisation setting put back. False when an
// exchange ended in abort.
bool writeTable(Execution& x) {
  const std::int32_t linearisation = x.intValue("parLinearisation");
  x.assign("parLinearisation", kManualTableEntry, Width::Int16);
  if (savedIndexExchange(x, kLinearisationIndex, Width::Int32, kWrite)) return false;
  for (std::int32_t line = kFirstLine; line <= kLastLine; ++line) {
    x.assign(kLineIndex, line, Width::Int16);
    x.save();
    if (x.send(kWrite, kLineTransaction)) return false;
    progress(x, lineNumber(line));
    x.save();
  }
  x.assign("parLinearisation", linearisation, Width::Int16);
  return !savedIndexExchange(x, kLinearisationIndex, Width::Int32, kWrite);
}

}  // namespace

void Reset_Config_changed_Flag(Execution& x) {
  if (x.acknowledge("Do you want to reset the 'Config Changed Flag' ?")) return;
  x.send(kResetConfigChangedFlag);
}

void Restart_Device(Execution& x) {
  if (x.acknowledge("Attention !   Device will be restarted !\r\n \r\n \r\n Loss of information possible !")) return;
  x.send(kDeviceReset);
}

void __QVR__ResetCCFMethod(Execution& x) {
  // 1: the buffer for the status bytes is made before the context.
  auto buffer = host::required(x.factory().NewByteBuffer(), "NewByteBuffer", "__QVR__ResetCCFMethod");
  buffer->Size(3);
  x.noDeviceHandling(0);  // 2
  x.responseCodeHandling(0);
  x.deviceStatusHandling(255, 0);
  x.extendedStatusHandling(255, 0);
  if (x.sendWithStatus(kResetConfigChangedFlag, buffer)) return;  // 3
  const std::int32_t responseCode = buffer->ByteAt(0);            // 4
  if (responseCode != 0) x.displayResponseStatus(kResetConfigChangedFlag, responseCode);
}

void __QVR__init_upload(Execution& x) {
  x.deviceStatusHandling(255, 0);
  x.responseCodeHandling(0);
  if (x.readIndexParameter(kCommAddressIndex, Width::Int16)) return;
  x.save();
}

void __QVR__pre_upload(Execution& x) {
  x.deviceStatusHandling(255, 0);  // 1
  x.responseCodeHandling(0);
  x.responseCodeHandling(0);
  x.extendedStatusHandling(255, 0);
  status(x, kEntryPreUpload);  // 2
  progress(x, 0);
  x.save();
  if (tableInCustomerUnit(x)) {  // 3
    for (std::int32_t line = kFirstLine; line <= kLastLine; ++line) {
      x.assign(kLineIndex, line, Width::Int32);
      x.save();
      if (x.send(kRead, kLineTransaction)) return;
      progress(x, lineNumber(line));
      x.save();
    }
  }
  status(x, kExitPreUpload);  // 4
  progress(x, 0);
  x.save();
}

void __QVR__post_upload(Execution& x) {
  status(x, kEntryPostUpload);
  x.save();
  status(x, kExitPostUpload);
  x.save();
}

void __QVR__init_download(Execution& x) {
  // Every download starts from "Continue": a verdict left over from an
  // earlier download must not stop this one.
  x.assign(kAbortProcess, kContinue, Width::Int16);
  x.save();
  x.deviceStatusHandling(255, 0);  // 1
  x.responseCodeHandling(0);
  if (x.send(kRead, kOperationModeTransaction)) return;          // 2: parOperationMode_DIAGNOSTIC
  if (x.longValue("parOperationMode_DIAGNOSTIC") == kWhgMode) {  // 3
    x.assign(kAbortProcess, kDeviceInWhgMode, Width::Int16);
    x.save();
  }
}

void __QVR__pre_download(Execution& x) {
  x.assign(kDownloadActive, 1, Width::Int16);  // 1
  x.deviceStatusHandling(255, 0);              // 2
  x.responseCodeHandling(0);
  if (x.readIndexParameter(kCommAddressIndex, Width::Int16)) return;  // 3
  x.save();
  if (x.send(kRead, kAccessCodeTransaction)) return;  // 4: the device's access code
  x.assign("parOperationCode_BACKUP", x.longValue("parOperationCode_DIAGNOSTIC"), Width::Int32);  // 5
  if (savedIndexExchange(x, kOperationModeIndex, Width::Int16, kRead)) return;                    // 6
  // 7: unlock the device only for a data set that leaves it unlocked.
  if (isUnlockingCode(x.intValue("parOperationCodeOffP"))) {
    x.assign("parOperationCode_DIAGNOSTIC", static_cast<std::int32_t>(support::accessCodes()->downloadUnlock),
             Width::Int32);
    x.send(kWrite, kAccessCodeTransaction);
  } else {
    x.assign(kAbortProcess, kDeviceLocked, Width::Int16);
    x.save();
  }
}

void __QVR__post_download(Execution& x) {
  x.deviceStatusHandling(255, 0);  // 1
  x.responseCodeHandling(0);
  x.extendedStatusHandling(255, 0);
  x.commErrorHandling(1);
  status(x, kEntryPreDownload);  // 2
  progress(x, 0);
  x.save();
  status(x, kExitPreDownload);
  x.save();
  status(x, kEntryPostDownload);
  x.save();
  if (tableInCustomerUnit(x) && !writeTable(x)) {  // 3
    restoreAccessCode(x, Path::AfterAbort);
    return;
  }
  status(x, kPreActivate);  // 4
  x.save();
  status(x, kPostActivate);
  x.save();
  status(x, kExitPostDownload);
  progress(x, 0);
  x.save();
  restoreAccessCode(x, Path::Normal);  // 5 to 7
}

}  // namespace qvr::methods::bodies
