// Test host program for the COM server under Wine (or Windows).
//   qvr_com_wintest check [-v]
//       registers QVR9A_0F_0401.dll (beside this program) with regsvr32,
//       checks registration, identity, type library, resources and the data
//       model through COM, unregisters it and prints "N passed, N failed".
//   qvr_com_wintest dump [--set NAME=VALUE]... [--missing NAME]...
//                        [--drop-element ARRAY:INDEX]... [--drop-member COLLECTION:MEMBER]...
//       prints what `qvrdd dump` prints with the same options, with every
//       call going through COM.
#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "com/common/text.hpp"
#include "com/wintest/checks.hpp"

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
  if (!args.empty() && args[0] == "dump") {
    qvr::comtest::DumpState state;
    const std::pair<const char*, std::vector<std::string>*> options[] = {
        {"--set", &state.sets},
        {"--missing", &state.missing},
        {"--drop-element", &state.dropElements},
        {"--drop-member", &state.dropMembers},
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::vector<std::string>* values = nullptr;
      for (const auto& [option, list] : options)
        if (args[i] == option) values = list;
      if (!values || i + 1 == args.size()) {
        std::fprintf(stderr, "qvr_com_wintest: unexpected argument %s\n", args[i].c_str());
        return 2;
      }
      values->push_back(args[++i]);
    }
    return qvr::comtest::runDump(files, state);
  }
  std::fprintf(stderr,
               "usage: qvr_com_wintest check [-v] | dump [--set NAME=VALUE]... [--missing NAME]...\n"
               "       [--drop-element ARRAY:INDEX]... [--drop-member COLLECTION:MEMBER]...\n");
  return 2;
}
