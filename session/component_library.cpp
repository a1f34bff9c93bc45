#include "session/component_library.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

namespace qvr::tool {

namespace {
template <class F>
F symbol(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (!p) throw std::runtime_error(std::string("the component library has no entry point ") + name);
  return reinterpret_cast<F>(p);
}
}  // namespace

ComponentLibrary::ComponentLibrary(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  createKernelInformation_ = symbol<decltype(createKernelInformation_)>(handle_, "QVR_CreateKernelInformation");
  createDataModel_ = symbol<decltype(createDataModel_)>(handle_, "QVR_CreateDDDataModel");
  useSettingsFile_ = symbol<decltype(useSettingsFile_)>(handle_, "QVR_UseSettingsFile");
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

std::string ComponentLibrary::defaultPath() {
  std::string exe(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  std::string folder = ".";
  if (n > 0) {
    exe.resize(static_cast<std::size_t>(n));
    folder = exe.substr(0, exe.find_last_of('/'));
  }
  return folder + "/libQVR9A_0F_0401.so";
}

}  // namespace qvr::tool
