// Test host program for the COM server under Wine (or Windows).
//   qvr_com_wintest check [-v]
//       registers QVR9A_0F_0401.dll (beside this program) with regsvr32,
//       checks registration, identity, type library, resources and the data
//       model through COM, unregisters it and prints "N passed, N failed".
//   qvr_com_wintest counts --data-set FILE
//       registers the DLL, makes a full dump, runs the table write and the
//       download hooks (the device started from FILE) and one nested call,
//       all through COM, and checks after each that every object is
//       released; prints "N passed, N failed".
//   qvr_com_wintest dump [--set NAME=VALUE]... [--missing NAME]...
//                        [--drop-element ARRAY:INDEX]... [--drop-member COLLECTION:MEMBER]...
//       prints what `qvrdd dump` prints with the same options, with every
//       call going through COM.
//   qvr_com_wintest run METHOD [--set NAME=VALUE]... [--missing NAME]...
//                       [--answer ok|abort]... [--abort-at K] [--trace] [--show-codes]
//                       [--device sim|none] [--data-set FILE] [--fault FAULT]...
//       runs one device method through COM against the simulated device in
//       this program and prints what `qvrdd run` prints with the same
//       options.
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "com/common/text.hpp"
#include "com/wintest/checks.hpp"
#include "com/wintest/counts.hpp"
#include "com/wintest/method_run.hpp"

namespace {

using qvr::comtest::kUsageError;

constexpr const char* kUsage =
    "usage: qvr_com_wintest check [-v]\n"
    "       qvr_com_wintest counts --data-set FILE\n"
    "       qvr_com_wintest dump [--set NAME=VALUE]... [--missing NAME]...\n"
    "                            [--drop-element ARRAY:INDEX]... [--drop-member COLLECTION:MEMBER]...\n"
    "       qvr_com_wintest run METHOD [--set NAME=VALUE]... [--missing NAME]...\n"
    "                           [--answer ok|abort]... [--abort-at K] [--trace] [--show-codes]\n"
    "                           [--device sim|none] [--data-set FILE] [--fault FAULT]...\n";

int unexpected(const std::string& argument) {
  std::fprintf(stderr, "qvr_com_wintest: unexpected argument %s\n%s", argument.c_str(), kUsage);
  return kUsageError;
}

// Options that take a value, each as often as given.
using ListOptions = std::vector<std::pair<const char*, std::vector<std::string>*>>;

// Parses args[from..]: list options, flags and single values. False (after
// saying why) on anything else.
struct Parser {
  ListOptions lists;
  std::vector<std::pair<const char*, bool*>> flags;
  std::vector<std::pair<const char*, std::string*>> singles;

  bool parse(const std::vector<std::string>& args, std::size_t from) const {
    for (std::size_t i = from; i < args.size(); ++i) {
      bool known = false;
      for (const auto& [option, flag] : flags) {
        if (args[i] != option) continue;
        *flag = true;
        known = true;
      }
      if (known) continue;
      std::string* value = nullptr;
      for (const auto& [option, list] : lists)
        if (args[i] == option && i + 1 < args.size()) value = &list->emplace_back();
      for (const auto& [option, single] : singles)
        if (args[i] == option && i + 1 < args.size()) value = single;
      if (!value) {
        unexpected(args[i]);
        return false;
      }
      *value = args[++i];
    }
    return true;
  }
};

int dump(const qvr::comtest::Files& files, const std::vector<std::string>& args) {
  qvr::comtest::DumpState state;
  const Parser parser{{{"--set", &state.sets},
                       {"--missing", &state.missing},
                       {"--drop-element", &state.dropElements},
                       {"--drop-member", &state.dropMembers}},
                      {},
                      {}};
  if (!parser.parse(args, 1)) return kUsageError;
  return qvr::comtest::runDump(files, state);
}

int run(const qvr::comtest::Files& files, const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1].rfind("--", 0) == 0) return unexpected(args.size() < 2 ? "(no METHOD)" : args[1]);
  qvr::comtest::MethodRunOptions o;
  o.method = args[1];
  std::string abortAt;
  const Parser parser{
      {{"--set", &o.state.sets}, {"--missing", &o.state.missing}, {"--answer", &o.answers}, {"--fault", &o.faults}},
      {{"--trace", &o.trace}, {"--show-codes", &o.showCodes}},
      {{"--abort-at", &abortAt}, {"--device", &o.device}, {"--data-set", &o.dataSet}}};
  if (!parser.parse(args, 2)) return kUsageError;
  for (const auto& answer : o.answers)
    if (answer != "ok" && answer != "abort") return unexpected("--answer " + answer);
  if (!abortAt.empty()) {
    if (abortAt.find_first_not_of("0123456789") != std::string::npos || abortAt.size() > 9 ||
        (o.abortAt = std::stoi(abortAt)) <= 0)
      return unexpected("--abort-at " + abortAt);
  }
  return qvr::comtest::runMethod(files, o);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Output is compared byte for byte with the Linux tool: no CR.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qvr::com::narrow(argv[i], std::wcslen(argv[i])));
  const auto files = qvr::comtest::filesBesideProgram();
  if (!args.empty() && args[0] == "check" && (args.size() == 1 || (args.size() == 2 && args[1] == "-v"))) {
    qvr::comtest::Results results;
    results.verbose = args.size() == 2;
    qvr::comtest::runChecks(files, results);
    std::printf("%d passed, %d failed\n", results.passed(), results.failed());
    return results.failed() == 0 ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "counts" && args[1] == "--data-set") {
    qvr::comtest::Results results;
    qvr::comtest::runCounts(files, args[2], results);
    std::printf("%d passed, %d failed\n", results.passed(), results.failed());
    return results.failed() == 0 ? 0 : 1;
  }
  if (!args.empty() && args[0] == "dump") return dump(files, args);
  if (!args.empty() && args[0] == "run") return run(files, args);
  std::fprintf(stderr, "%s", kUsage);
  return kUsageError;
}
