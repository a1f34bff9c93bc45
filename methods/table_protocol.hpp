// What the table transfer and the upload/download hooks share: the index
// commands, the device parameters they address, the table lines, and the
// two variables through which the host's table editor follows a transfer.
#pragma once

#include <cstdint>

#include "methods/execution.hpp"

namespace qvr::methods {

// Commands 174 (read) and 175 (write): transaction 1 addresses a device
// parameter by variable_array_index, transaction 2 a table line by
// Lin2index, transactions 3 and 4 the operation mode and the access code.
inline constexpr std::int32_t kRead = 174;
inline constexpr std::int32_t kWrite = 175;
inline constexpr std::int32_t kIndexTransaction = 1;
inline constexpr std::int32_t kLineTransaction = 2;
inline constexpr std::int32_t kOperationModeTransaction = 3;
inline constexpr std::int32_t kAccessCodeTransaction = 4;

inline constexpr const char* kParameterIndex = "variable_array_index";
inline constexpr std::int32_t kOperationCodeIndex = 0;
inline constexpr std::int32_t kCommAddressIndex = 13;
inline constexpr std::int32_t kCustomerUnitIndex = 26;
inline constexpr std::int32_t kOperationModeIndex = 46;
inline constexpr std::int32_t kLinearisationIndex = 55;
inline constexpr std::int32_t kLevelUllageModeIndex = 126;

// Table lines: Lin2index 212 (line 1) to 243 (line 32).
inline constexpr const char* kLineIndex = "Lin2index";
inline constexpr std::int32_t kFirstLine = 212;
inline constexpr std::int32_t kLastLine = 243;
// The number of a table line as the table editor counts it (1 to 32).
constexpr std::int32_t lineNumber(std::int32_t lineIndex) { return lineIndex - (kFirstLine - 1); }

// parLinearisation: 241 lets the table be written, 4 switches it on.
inline constexpr std::int32_t kManualTableEntry = 241;
inline constexpr std::int32_t kTableOn = 4;

// The table editor's phase (StatusCallback_StdLin) and the number of the
// line in transfer (ProgressCallback_StdLin, 0 when none).
inline constexpr const char* kStatus = "StatusCallback_StdLin";
inline constexpr const char* kProgress = "ProgressCallback_StdLin";
enum Status : std::int32_t {
  kIdle = 0,
  kEntryReadTable = 7,
  kExitReadTable = 8,
  kEntryWriteTable = 9,
  kExitWriteTable = 10,
  kEntryPreUpload = 11,
  kExitPreUpload = 12,
  kEntryPostUpload = 13,
  kExitPostUpload = 14,
  kEntryPreDownload = 15,
  kExitPreDownload = 16,
  kEntryPostDownload = 17,
  kExitPostDownload = 18,
  kPreActivate = 19,
  kPostActivate = 20,
  kInvalid = 21,
};

// The form of the index parameter protocol that saves the values assigned
// so far before the exchange, so that the device gets them.
inline bool savedIndexExchange(Execution& x, std::int32_t index, Width width, std::int32_t command) {
  x.assign(kParameterIndex, index, width);
  x.save();
  return x.send(command, kIndexTransaction);
}

}  // namespace qvr::methods
