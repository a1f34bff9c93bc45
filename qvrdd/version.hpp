// What `qvrdd --version` prints.
#pragma once

#include <string>

namespace qvr::tool {

// The tool's version on the first line (as help2man reads it), then the
// component's, as the library at `libraryPath` answers, and the host
// interface; a component that cannot be used says why instead.
std::string versionText(const std::string& libraryPath);

}  // namespace qvr::tool
