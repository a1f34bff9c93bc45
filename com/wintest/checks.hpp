// What the Wine test host program checks, and the dump it prints.
#pragma once

#include <string>
#include <vector>

namespace qvr::comtest {

class Results {
 public:
  // Records one check; a failure is printed with its detail at once.
  bool check(bool ok, const std::string& what, const std::string& detail = {});
  int passed() const { return passed_; }
  int failed() const { return failed_; }
  bool verbose = false;  // also print the checks that pass

 private:
  int passed_ = 0;
  int failed_ = 0;
};

// Files beside the test program: the DLL and the host's two libraries.
struct Files {
  std::wstring folder;  // without trailing backslash
  std::wstring dll, hostTypes, hostComps;
};
Files filesBesideProgram();

// Registers the DLL with regsvr32, checks everything the server answers,
// drives DDDataModel through COM and unregisters it again.
void runChecks(const Files& files, Results& results);

// The host's state for a dump, as `qvrdd dump` takes it on its command line.
struct DumpState {
  std::vector<std::string> sets;          // "NAME=VALUE": current values
  std::vector<std::string> missing;       // names the kernel gives no object for
  std::vector<std::string> dropElements;  // "ARRAY:INDEX": elements the kernel does not find
  std::vector<std::string> dropMembers;   // "COLLECTION:MEMBER": members the kernel does not find
};

// Registers the DLL, prints the same JSON as `qvrdd dump` for that state,
// unregisters it. Returns the process exit code.
int runDump(const Files& files, const DumpState& state);

}  // namespace qvr::comtest
