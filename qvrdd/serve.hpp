// qvrdd serve: the simulator as a HART-IP server, or on a serial line, until
// SIGINT or SIGTERM.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "hartip/server.hpp"
#include "session/exchange_json.hpp"
#include "simulator/device_table.hpp"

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

// The HART-IP server's limits and log (--max-connections, --max-sessions,
// --initiate-timeout, --message-timeout, --log-level); the server's own
// defaults unless given.
struct HartIpServeOptions {
  hartip::ServerOptions server;
  double initiateTimeout = seconds(server.sessionInitiateTimeout);
  double messageTimeout = seconds(server.messageTimeout);
  std::string logLevel = "warning";
  static double seconds(std::chrono::milliseconds ms) { return static_cast<double>(ms.count()) / 1000.0; }
};
void addHartIpServeOptions(CLI::App& serve, HartIpServeOptions& options);

// Returns the exit code; prints the address it serves on to standard error.
int serve(const DeviceOptions& device, const std::string& listen, std::uint16_t port,
          const SerialServeOptions& serial = {}, const simulator::AccessCodes& codes = {},
          HartIpServeOptions hartIp = {});

}  // namespace qvr::tool
