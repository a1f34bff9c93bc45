// `qvr_com_wintest counts`: every object is released after real work done
// through COM, and one call into the component nests inside another.
#pragma once

#include <string>

#include "com/wintest/checks.hpp"

namespace qvr::comtest {

// After a full dump, the table write and the three download hooks (the
// device started from `dataSet`), and after a nested call, each through
// COM: the test host serves no object any more and the DLL's
// DllCanUnloadNow answers S_OK (no live object, no server lock).
void runCounts(const Files& files, const std::string& dataSet, Results& results);

}  // namespace qvr::comtest
