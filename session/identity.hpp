// Who answered command 0, whatever HART device it is: the reply's layout
// follows the universal revision byte (HART 5 and 6 carry the manufacturer
// in byte 1 and the device type in byte 2; HART 7 carries the expanded
// device type in bytes 1-2 and the manufacturer in bytes 17-18). And
// whether it is the device the component describes: a device of another
// kind is only sent the universal commands, unless the person forces it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "session/data_set.hpp"

namespace qvr::session {

struct DeviceIdentity {
  int hartRevision = 0;           // the universal command revision
  std::int64_t manufacturer = 0;  // manufacturer identification code
  std::int64_t deviceType = 0;    // device type (HART 7: the expanded device type)
  std::int64_t deviceRevision = 0;
  std::int64_t deviceId = 0;
  int requestPreambles = 0;
  std::string uniqueAddress;  // five bytes in hex, as the long frames carry it
};

// The identity in the data bytes of a command 0 (or 11) reply, status bytes
// included; nothing when the bytes are too few for the layout.
std::optional<DeviceIdentity> identityOf(std::span<const std::uint8_t> replyData);
// The same from a whole reply frame.
std::optional<DeviceIdentity> identityOfFrame(std::span<const std::uint8_t> replyFrame);

// Why the device is not the one described, empty when it is.
std::string notDescribed(const DeviceIdentity& device, const Identity& description);

nlohmann::json identityJson(const DeviceIdentity& identity);

// Bytes as upper-case hex, two digits each ("1A0F12D687").
std::string hexBytes(std::span<const std::uint8_t> bytes);

// The commands every HART device understands the same way; only these go
// to a device the component does not describe.
bool isUniversalCommand(std::uint8_t command);
inline constexpr const char* kUniversalCommands = "0, 1, 2, 3, 6, 11, 12, 13, 15, 16, 17, 18, 38, 48";

}  // namespace qvr::session
