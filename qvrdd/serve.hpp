// qvrdd serve: the simulator as a HART-IP server, or on a serial line, until
// SIGINT or SIGTERM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/exchange_json.hpp"

namespace qvr::tool {

// Serving on a serial line instead of HART-IP: a tty, or a pty pair made
// here whose other end's path is printed first on standard output.
struct SerialServeOptions {
  std::string path;                     // --serial PATH
  bool pty = false;                     // --pty
  std::string line;                     // --line 1200: the line's pace
  std::vector<std::string> lineFaults;  // --line-fault (they may come in --fault too)
  bool chosen() const { return pty || !path.empty(); }
};

// Returns the exit code; prints the address it serves on to standard error.
int serve(const DeviceOptions& device, const std::string& listen, std::uint16_t port,
          const SerialServeOptions& serial = {});

}  // namespace qvr::tool
