// `qvrdd overview`: the first thing a newcomer runs. A screenful a person
// reads — the component, the device it found, and one menu (the basic
// setup) with each value read from the device — and where to see more.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "refhost/host.hpp"
#include "session/device.hpp"

namespace qvr::tool {

// The menu a newcomer sets a transmitter up with.
inline constexpr const char* kBasicSetupMenu = "CALIBRATION";

// Prints the overview; `identity` is what `qvrdd identity` prints,
// `deviceName` the device as the person gave it (--device). Returns
// false when the device was not identified or a value could not be read
// (each said in its row).
bool overview(refhost::Host& host, session::Device& device, const std::string& deviceName,
              const nlohmann::json& identity, const std::string& menu, const std::string& lang, std::ostream& out);

}  // namespace qvr::tool
