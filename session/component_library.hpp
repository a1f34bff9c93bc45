// Loads the component library the way a host does and creates its classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/component.hpp"

namespace qvr::tool {

class ComponentLibrary {
 public:
  // Loads the library file (an empty path: none was found, see
  // defaultPath) and checks that it was built for this host's interface;
  // throws std::runtime_error naming the file when it cannot be used.
  explicit ComponentLibrary(const std::string& path);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  std::unique_ptr<host::IKernelInformation> createKernelInformation() const;
  std::unique_ptr<host::IDDDataModel> createDataModel(host::IHostObjectFactory& factory) const;
  bool useSettingsFile(const std::string& path) const;
  const std::string& path() const { return path_; }

  // Where a host looks for the library, in order: beside the running
  // program (the build tree), then the install tree's library folder
  // relative to the program's.
  static std::vector<std::string> defaultPlaces();
  // The first of them that exists; empty when none does.
  static std::string defaultPath();

 private:
  std::string path_;
  void* handle_ = nullptr;
  decltype(&QVR_CreateKernelInformation) createKernelInformation_ = nullptr;
  decltype(&QVR_CreateDDDataModel) createDataModel_ = nullptr;
  decltype(&QVR_UseSettingsFile) useSettingsFile_ = nullptr;
};

}  // namespace qvr::tool
