#include "qvrdd/version.hpp"

#include <exception>

#include "session/component_library.hpp"

namespace qvr::tool {

std::string versionText(const std::string& libraryPath) {
  std::string text = std::string("qvrdd ") + QVR_TOOL_VERSION + "\n";
  try {
    const ComponentLibrary library(libraryPath);
    const auto kernel = library.createKernelInformation();
    std::string version = kernel->GetLocalVersion();
    version.erase(0, version.find_first_not_of(' '));  // the component answers " 1.4.188.39"
    text += "component " + version + " (" + library.path() + "), host interface " +
            std::to_string(host::kHostInterfaceVersion) + ", " + std::string(host::kStandardLibrary);
  } catch (const std::exception& e) {
    text += std::string("component: ") + e.what();
  }
  return text;
}

}  // namespace qvr::tool
