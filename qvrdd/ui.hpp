// `qvrdd ui`: the browser configuration host over the component, the
// reference host and a device or a stored data set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/device.hpp"
#include "simulator/device_table.hpp"

namespace qvr::tool {

struct UiOptions {
  std::string library;   // the component library
  std::string settings;  // access-code settings file, if any
  session::DeviceOptions device;
  bool deviceGiven = false;  // --device was given
  std::string dataSet;       // offline without --device, else the simulator's start values
  std::string webRoot;       // default: ui::findWebRoot's places
  std::string listen = "127.0.0.1";
  std::uint16_t port = 8080;                            // 0: any free port
  bool still = false;                                   // the simulated tank's level stays still
  std::optional<simulator::AccessCodes> deviceCodes{};  // the simulator's own, when given
};

// Serves until SIGINT or SIGTERM; prints "qvrdd ui: http://ADDRESS:PORT/"
// as the first line on standard output once it listens.
int ui(const UiOptions& options);

}  // namespace qvr::tool
