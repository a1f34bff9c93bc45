#include "qvrdd/serve.hpp"

#include <pty.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <iostream>
#include <memory>

#include "hartip/server.hpp"
#include "serial/line.hpp"
#include "serial/port.hpp"
#include "serial/slave.hpp"
#include "simulator/simulator.hpp"

namespace qvr::tool {

namespace {

// The server a signal stops; requestStop is safe in a signal handler.
hartip::Server* gServing = nullptr;
serial::SlaveLine* gLine = nullptr;

extern "C" void stopServing(int) {
  if (gServing) gServing->requestStop();
  if (gLine) gLine->requestStop();
}

// The --fault list holds the simulator's faults and the line's: each goes
// where it belongs.
std::string splitFaults(const DeviceOptions& device, const SerialServeOptions& serial, serial::LineModel& line) {
  std::string simulatorFaults;
  for (const auto& list : device.faults) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string_view one = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (serial::isLineFault(one)) {
        serial::addLineFaults(line, one);
      } else {
        // Appended piece by piece: "," + a temporary string makes GCC 12
        // warn falsely (-Wrestrict) in optimised builds.
        if (!simulatorFaults.empty()) simulatorFaults += ',';
        simulatorFaults += one;
      }
    }
  }
  for (const auto& f : serial.lineFaults) serial::addLineFaults(line, f);
  if (!serial.line.empty()) serial::setLineSpeed(line, serial.line);
  const bool lineFaults = line.paced || line.noiseRate > 0 || line.burst || line.echo || line.slow.count() > 0;
  if (lineFaults && !serial.chosen())
    throw std::invalid_argument("--line and the line faults are for a serial line: add --serial PATH or --pty");
  return simulatorFaults;
}

int serveSerial(simulator::Simulator& sim, const serial::LineModel& line, const SerialServeOptions& options) {
  std::unique_ptr<serial::Port> port;
  std::string where = options.path;
  if (options.pty) {
    int deviceEnd = -1, terminalEnd = -1;
    char name[PATH_MAX] = {};
    if (::openpty(&deviceEnd, &terminalEnd, name, nullptr, nullptr) != 0)
      throw std::runtime_error("cannot make a pty pair");
    // The master program opens the terminal end by its path; until it
    // does, the line waits for it.
    ::close(terminalEnd);
    port = std::make_unique<serial::Port>(deviceEnd, std::string("pty for ") + name);
    where = std::string(name) + " (pty)";
    std::cout << name << std::endl;
  } else {
    port = std::make_unique<serial::Port>(options.path);
    if (!port->note().empty()) std::cerr << "qvrdd: " << port->note() << std::endl;
  }
  serial::SlaveLine served(
      sim, *port, line,
      [&sim] {
        const host::Value count = sim.value("response_preambles");
        const auto* n = std::get_if<std::int64_t>(&count);
        return n ? static_cast<unsigned>(*n) : 5u;
      },
      options.pty);
  gLine = &served;
  std::signal(SIGINT, stopServing);
  std::signal(SIGTERM, stopServing);
  std::cerr << "qvrdd: serving the simulated QLR 2xx on the serial line " << where
            << (line.paced ? " at 1200 baud" : "") << std::endl;
  try {
    served.serve();
  } catch (...) {
    gLine = nullptr;
    throw;
  }
  gLine = nullptr;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::cerr << "qvrdd: stopped" << std::endl;
  return 0;
}

}  // namespace

void addHartIpServeOptions(CLI::App& serve, HartIpServeOptions& o) {
  serve.add_option("--max-connections", o.server.maxConnections, "TCP connections open at once; one more is closed")
      ->default_val(o.server.maxConnections)
      ->check(CLI::PositiveNumber);
  serve
      .add_option("--max-sessions", o.server.maxSessions,
                  "sessions at once; one more is refused with \"all available sessions in use\"")
      ->default_val(o.server.maxSessions)
      ->check(CLI::PositiveNumber);
  serve.add_option("--initiate-timeout", o.initiateTimeout, "seconds a TCP connection has to initiate a session")
      ->default_val(o.initiateTimeout)
      ->check(CLI::PositiveNumber);
  serve
      .add_option("--message-timeout", o.messageTimeout,
                  "seconds a TCP peer has to complete a message it began, or to take an answer")
      ->default_val(o.messageTimeout)
      ->check(CLI::PositiveNumber);
  serve.add_option("--log-level", o.logLevel, "what the HART-IP server logs on standard error")
      ->default_val(o.logLevel)
      ->check(CLI::IsMember({"error", "warning", "info", "debug"}));
}

int serve(const DeviceOptions& device, const std::string& listen, std::uint16_t port, const SerialServeOptions& serial,
          const simulator::AccessCodes& codes, HartIpServeOptions hartIp) {
  if (device.device != "sim") throw std::invalid_argument("serve runs the simulator: leave --device at sim");
  serial::LineModel line;
  const std::string simulatorFaults = splitFaults(device, serial, line);
  simulator::Simulator sim;
  sim.setAccessCodes(codes);
  if (!device.dataSet.empty()) sim.loadDataSetFile(device.dataSet);
  if (!simulatorFaults.empty()) sim.addFaults(simulatorFaults);
  if (serial.chosen()) return serveSerial(sim, line, serial);

  const auto milliseconds = [](double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
  };
  hartip::Logger log(hartip::parseLogLevel(hartIp.logLevel).value_or(hartip::LogLevel::Warning), &std::cerr, "qvrdd: ");
  hartip::ServerOptions options = hartIp.server;
  options.sessionInitiateTimeout = milliseconds(hartIp.initiateTimeout);
  options.messageTimeout = milliseconds(hartIp.messageTimeout);
  options.logger = &log;
  options.listenAddress = listen;
  options.port = port;
  options.protocol = device.udp ? hartip::Protocol::Udp : hartip::Protocol::Tcp;
  hartip::Server server(sim, options);
  server.start();
  gServing = &server;
  std::signal(SIGINT, stopServing);
  std::signal(SIGTERM, stopServing);
  std::cerr << "qvrdd: serving the simulated QLR 2xx over HART-IP/" << hartip::name(options.protocol) << " on "
            << listen << ":" << server.port() << std::endl;
  server.wait();
  gServing = nullptr;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::cerr << "qvrdd: stopped" << std::endl;
  return 0;
}

}  // namespace qvr::tool
