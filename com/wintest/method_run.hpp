// `qvr_com_wintest run`: one device method run as `qvrdd run` runs it, with
// the component reached through COM and the simulated device in process.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "com/wintest/checks.hpp"
#include "com/wintest/server_in_use.hpp"

namespace qvr::comtest {

// What `qvrdd run` takes on its command line, as far as this program
// offers it (a device over HART-IP is not).
struct MethodRunOptions {
  std::string method;
  DumpState state;                   // --set and --missing
  std::vector<std::string> answers;  // "ok" or "abort", one per prompt
  int abortAt = 0;                   // 0: no exchange or prompt is made to end in abort
  bool trace = false;
  bool showCodes = false;
  std::string device = "sim";  // "sim" or "none"
  std::string dataSet;         // the simulator's start values (JSON file)
  std::vector<std::string> faults;
};

// Exit codes as qvrdd gives them.
inline constexpr int kHostFailure = 1;
inline constexpr int kUsageError = 2;

// Runs the method with the DLL `server` keeps registered and returns what
// `qvrdd run` prints; every COM object is released again on return. Throws
// on a usage error or a host failure outside the run.
nlohmann::json methodResult(const ServerInUse& server, const MethodRunOptions& options);

// Registers the DLL, runs the method and prints the same JSON as `qvrdd
// run` with the same options, unregisters the DLL. Returns the exit code.
int runMethod(const Files& files, const MethodRunOptions& options);

}  // namespace qvr::comtest
