// The linearisation table of 32 lines (level -> volume), moved between the
// host and the device line by line through the index commands. Both
// transfers tell the host's table editor their phase (StatusCallback_StdLin)
// and the number of the line in transfer (ProgressCallback_StdLin), and
// register an abort method that reports the transfer as invalid.
#include "methods/bodies.hpp"
#include "methods/level_ullage_mode.hpp"
#include "methods/table_protocol.hpp"

namespace qvr::methods::bodies {

namespace {

void status(Execution& x, std::int32_t value, Width width) { x.assign(kStatus, value, width); }
void progress(Execution& x, std::int32_t value, Width width) { x.assign(kProgress, value, width); }

}  // namespace

void abort_ReadTableFromDevice_StdLin(Execution& x) {
  status(x, kInvalid, Width::Int32);
  progress(x, 0, Width::Int32);
  x.save();
}

void ReadTableFromDevice_StdLin(Execution& x) {
  x.assign(kLineIndex, kFirstLine, Width::Int16);  // 1
  x.commStatusHandling(127, 1);                    // 2
  x.commErrorHandling(1);
  x.noDeviceHandling(0);
  x.deviceStatusHandling(255, 0);
  progress(x, 0, Width::Int32);  // 3
  status(x, kIdle, Width::Int32);
  x.save();
  status(x, kEntryReadTable, Width::Int32);
  x.save();
  x.addAbortMethod("abort_ReadTableFromDevice_StdLin");  // 4
  // 5: the customer unit the volumes are given in
  if (x.readIndexParameter(kCustomerUnitIndex, Width::Int16)) return;
  x.save();
  for (std::int32_t line = kFirstLine; line <= kLastLine; ++line) {  // 6
    x.assign(kLineIndex, line, Width::Int16);
    if (x.send(kRead, kLineTransaction)) return;
    progress(x, lineNumber(line), Width::Int32);
    x.save();
  }
  status(x, kExitReadTable, Width::Int32);  // 7
  progress(x, 0, Width::Int32);
  x.save();
}

void abort_WriteTableToDevice_StdLin(Execution& x) {
  status(x, kInvalid, Width::Int16);
  progress(x, 0, Width::Int16);
  x.save();
}

void WriteTableToDevice_StdLin(Execution& x) {
  x.assign(kLineIndex, kFirstLine, Width::Int16);  // 1
  x.commStatusHandling(127, 1);                    // 2
  x.commErrorHandling(1);
  x.noDeviceHandling(1);
  x.deviceStatusHandling(255, 0);
  // 3: the device may change the customer unit when the mode or the
  // linearisation changes; the host's value is written back in step 12.
  x.copy("parCustomerUnit_BUFFER", "parCustomerUnit");
  status(x, kIdle, Width::Int16);  // 4
  progress(x, 0, Width::Int16);
  x.save();
  status(x, kEntryWriteTable, Width::Int16);
  x.save();
  x.addAbortMethod("abort_WriteTableToDevice_StdLin");  // 5

  if (savedIndexExchange(x, kLevelUllageModeIndex, Width::Int16, kRead)) return;  // 6
  // 7: the table holds volumes, so a mode in distance unit becomes the same
  // mode in customer unit.
  const std::int32_t mode = x.intValue("parLevelUllageMode");
  if (mode == kLevelInDistanceUnit) x.assign("parLevelUllageMode", kLevelInCustomerUnit, Width::Int16);
  if (mode == kUllageInDistanceUnit) x.assign("parLevelUllageMode", kUllageInCustomerUnit, Width::Int16);
  if (savedIndexExchange(x, kLevelUllageModeIndex, Width::Int16, kWrite)) return;  // 8

  x.assign("parLinearisation", kManualTableEntry, Width::Int16);  // 9
  if (savedIndexExchange(x, kLinearisationIndex, Width::Int16, kWrite)) return;
  if (x.send(kRead, kIndexTransaction)) return;               // 10: read back, the index is still 55
  if (x.intValue("parLinearisation") != kManualTableEntry) {  // 11: the device refused
    status(x, kInvalid, Width::Int32);
    x.save();
    return;
  }

  x.copy("parCustomerUnit", "parCustomerUnit_BUFFER");  // 12
  if (savedIndexExchange(x, kCustomerUnitIndex, Width::Int16, kWrite)) return;

  for (std::int32_t line = kFirstLine; line <= kLastLine; ++line) {  // 13
    x.assign(kLineIndex, line, Width::Int16);
    if (x.send(kWrite, kLineTransaction)) return;
    progress(x, lineNumber(line), Width::Int16);
    x.save();
  }

  status(x, kPreActivate, Width::Int32);  // 14
  x.save();
  x.assign("parLinearisation", kTableOn, Width::Int16);
  if (savedIndexExchange(x, kLinearisationIndex, Width::Int16, kWrite)) return;

  status(x, kPostActivate, Width::Int32);  // 15
  x.save();
  status(x, kExitWriteTable, Width::Int32);
  x.save();
  progress(x, 0, Width::Int32);
  x.save();
}

}  // namespace qvr::methods::bodies
