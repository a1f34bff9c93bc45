// qvrdd serve: the simulator as a HART-IP server until SIGINT or SIGTERM.
#pragma once

#include <cstdint>
#include <string>

#include "qvrdd/device.hpp"

namespace qvr::tool {

// Returns the exit code; prints the address it serves on to standard error.
int serve(const DeviceOptions& device, const std::string& listen, std::uint16_t port);

}  // namespace qvr::tool
