// Finding the devices on a line: command 0 to each polling address in
// turn, command 13 for the tag of each device that answers.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "refhost/host.hpp"
#include "session/data_set.hpp"
#include "session/link.hpp"

namespace qvr::session {

struct ScanRange {
  int first = 0;
  int last = 15;
  // The range was not given: a HART 6 or 7 device on the line widens it to
  // 63, the addresses those revisions allow.
  bool widenForNewerDevices = true;
};

// Parses "A-B" (or "A"), 0 to 63; throws std::invalid_argument.
ScanRange parseScanRange(const std::string& text);

// One object per device that answered: pollingAddress, manufacturer,
// deviceType, deviceRevision, deviceId, uniqueAddress (hex), hartRevision,
// tag, described. The host's values are those of the last device found.
// Throws ConnectionLost when the transport itself fails.
nlohmann::json scan(refhost::Host& host, Link& link, const Identity& description, ScanRange range,
                    const std::function<void(const std::string&)>& progress = nullptr);

}  // namespace qvr::session
