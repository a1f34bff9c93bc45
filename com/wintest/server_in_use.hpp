// What the dump and the method run share: the DLL registered for the time
// of one use inside an apartment, and the host's state as the command line
// gives it.
#pragma once

#include <string>

#include <windows.h>

#include "QVRHartComps.h"
#include "com/common/com_ptr.hpp"
#include "com/wintest/checks.hpp"
#include "refhost/host.hpp"

namespace qvr::comtest {

// Runs regsvr32 silently on the DLL; its exit code (0 done).
DWORD regsvr32(const std::wstring& dll, bool unregister);

// Enters an apartment and registers the DLL; unregisters it and leaves the
// apartment again at the end. Every COM object must be released before.
class ServerInUse {
 public:
  // Throws std::runtime_error when either step fails.
  explicit ServerInUse(const Files& files);
  ~ServerInUse();
  ServerInUse(const ServerInUse&) = delete;
  ServerInUse& operator=(const ServerInUse&) = delete;

  // A new DDDataModel, created by its ProgID; throws std::runtime_error.
  com::ComPtr<::IDDDataModel> createDataModel() const;

 private:
  std::wstring dll_;
};

// Current values, missing names, dropped elements and members; throws
// std::invalid_argument for a malformed entry.
void applyState(refhost::Host& host, const DumpState& state);

}  // namespace qvr::comtest
