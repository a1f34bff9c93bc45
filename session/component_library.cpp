#include "session/component_library.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace qvr::tool {

namespace {
template <class F>
F symbol(void* handle, const std::string& path, const char* name) {
  void* p = dlsym(handle, name);
  if (!p) throw std::runtime_error(path + " is not a component library for this host: it has no entry point " + name);
  return reinterpret_cast<F>(p);
}

std::string joined(const std::vector<std::string>& places) {
  std::string text;
  for (const auto& place : places) text += (text.empty() ? "" : ", ") + place;
  return text;
}
}  // namespace

ComponentLibrary::ComponentLibrary(const std::string& path) : path_(path) {
  if (path.empty())
    throw std::runtime_error(std::string("the component library ") + QVR_COMPONENT_FILE +
                             " is not installed where this program looks for it: " + joined(defaultPlaces()));
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  // Nothing that passes a C++ object is called before the library has said
  // it was built for this host interface and standard library.
  const auto version = symbol<decltype(&QVR_HostInterfaceVersion)>(handle_, path, "QVR_HostInterfaceVersion");
  const auto library = symbol<decltype(&QVR_HostStandardLibrary)>(handle_, path, "QVR_HostStandardLibrary");
  if (const std::string why = host::hostInterfaceMismatch(version(), library()); !why.empty())
    throw std::runtime_error("cannot use " + path + ": " + why);
  createKernelInformation_ = symbol<decltype(createKernelInformation_)>(handle_, path, "QVR_CreateKernelInformation");
  createDataModel_ = symbol<decltype(createDataModel_)>(handle_, path, "QVR_CreateDDDataModel");
  useSettingsFile_ = symbol<decltype(useSettingsFile_)>(handle_, path, "QVR_UseSettingsFile");
}

// The library stays loaded until the process ends: objects it made (and
// their virtual tables) may outlive this loader.
ComponentLibrary::~ComponentLibrary() = default;

std::unique_ptr<host::IKernelInformation> ComponentLibrary::createKernelInformation() const {
  return std::unique_ptr<host::IKernelInformation>(createKernelInformation_());
}

std::unique_ptr<host::IDDDataModel> ComponentLibrary::createDataModel(host::IHostObjectFactory& factory) const {
  return std::unique_ptr<host::IDDDataModel>(createDataModel_(&factory));
}

bool ComponentLibrary::useSettingsFile(const std::string& path) const { return useSettingsFile_(path.c_str()); }

std::vector<std::string> ComponentLibrary::defaultPlaces() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(".") : program.parent_path();
  return {(folder / QVR_COMPONENT_FILE).string(),
          (folder / QVR_LIBDIR_FROM_BINDIR / QVR_COMPONENT_FILE).lexically_normal().string()};
}

std::string ComponentLibrary::defaultPath() {
  for (const auto& place : defaultPlaces()) {
    std::error_code ec;
    if (std::filesystem::exists(place, ec)) return place;
  }
  return {};
}

}  // namespace qvr::tool
