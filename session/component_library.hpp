// Loads the component library the way a host does and creates its classes.
#pragma once

#include <memory>
#include <string>

#include "host/component.hpp"

namespace qvr::tool {

class ComponentLibrary {
 public:
  // Loads the library file; throws std::runtime_error when it cannot.
  explicit ComponentLibrary(const std::string& path);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  std::unique_ptr<host::IKernelInformation> createKernelInformation() const;
  std::unique_ptr<host::IDDDataModel> createDataModel(host::IHostObjectFactory& factory) const;
  bool useSettingsFile(const std::string& path) const;

  // The library beside the running program.
  static std::string defaultPath();

 private:
  void* handle_ = nullptr;
  decltype(&QVR_CreateKernelInformation) createKernelInformation_ = nullptr;
  decltype(&QVR_CreateDDDataModel) createDataModel_ = nullptr;
  decltype(&QVR_UseSettingsFile) useSettingsFile_ = nullptr;
};

}  // namespace qvr::tool
