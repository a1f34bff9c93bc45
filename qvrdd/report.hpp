// `qvrdd report`: the configuration report of the device on the line, read
// value by value so that a value the device refuses is "not read" in the
// report (and said) instead of ending it.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "host/component.hpp"
#include "refhost/host.hpp"
#include "session/device.hpp"

namespace qvr::tool {

struct ReportOptions {
  std::string format = "text";  // "text" for a terminal, "html" to file or print
  std::string lang = "en";
  bool force = false;  // read from a device the description is not for
  std::function<void(const std::string&)> progress;
};

// Reads the device and prints the report to `out`; every value or table
// the device did not give is said on `err`. Returns false when anything was
// not read. Throws std::runtime_error when the device does not identify
// itself or is not the device described.
bool report(refhost::Host& host, host::IDDDataModel& model, host::IKernelInformation& kernel, session::Device& device,
            const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qvr::tool
