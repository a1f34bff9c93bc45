// The host's loader: it finds the component and uses it only when the
// library was built for this host interface and standard library.
#include "session/component_library.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using qvr::tool::ComponentLibrary;

std::string refusal(const std::string& path) {
  try {
    ComponentLibrary library(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ComponentLibrary, UsesTheComponentBuiltForThisHost) {
  const ComponentLibrary library(QVR_LIBRARY_PATH);
  EXPECT_EQ(library.createKernelInformation()->DeviceName(), "Vantorel M / QLR 2xx / V4.xx");
}

TEST(ComponentLibrary, RefusesALibraryBuiltForAnotherHost) {
  struct Case {
    const char* library;
    std::string says;
  };
  const std::string ours(qvr::host::kStandardLibrary);
  for (const Case& c :
       {Case{QVR_OTHER_VERSION_LIBRARY, "implements host interface version 2, this host was built for version 1"},
        Case{QVR_OTHER_STDLIB_LIBRARY, "built with another standard library, this host with " + ours +
                                           " (both must use the same C++ standard library)"},
        Case{QVR_UNVERSIONED_LIBRARY, "has no entry point QVR_HostInterfaceVersion"}}) {
    const std::string why = refusal(c.library);
    EXPECT_NE(why.find(c.library), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

TEST(ComponentLibrary, NamesWhereItLookedWhenNoLibraryIsFound) {
  const std::string why = refusal("");
  for (const auto& place : ComponentLibrary::defaultPlaces()) EXPECT_NE(why.find(place), std::string::npos) << why;
  EXPECT_NE(why.find("is not installed where this program looks for it"), std::string::npos) << why;
}

}  // namespace
