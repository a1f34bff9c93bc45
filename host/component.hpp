// The two interfaces the host defines and the component implements, and
// the component library's C entry points.
//
// The contract. The entry points hand C++ objects across the library's
// edge: classes with virtual functions, std::string, std::vector and
// std::shared_ptr. A host and the component must therefore be built
// against this same header (the same host interface version) and with the
// same C++ standard library and ABI (on Linux: libstdc++ with its C++11
// string ABI, as Debian's g++ and clang++ build by default). A host loads
// the library and, before it calls anything else, compares
// QVR_HostInterfaceVersion() and QVR_HostStandardLibrary() with its own
// kHostInterfaceVersion and kStandardLibrary (hostInterfaceMismatch says
// why they differ); a component that differs is not used. The caller owns
// every object an entry point returns and deletes it before unloading the
// library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/object_factory.hpp"

namespace qvr::host {

// Raised whenever anything in host/ changes the layout or the virtual
// functions of a type passed between host and component.
inline constexpr std::int32_t kHostInterfaceVersion = 1;

// The standard library this translation unit is built with, as far as it
// decides the layout of the types above.
inline constexpr std::string_view kStandardLibrary =
#if defined(_LIBCPP_VERSION)
    "libc++";
#elif defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
    "libstdc++ (C++11 ABI)";
#elif defined(__GLIBCXX__)
    "libstdc++ (pre-C++11 ABI)";
#elif defined(_MSC_VER)
    "Microsoft STL";
#else
    "unknown";
#endif

// Empty when a component reporting this host interface version and
// standard library may be used by this host, else why not.
inline std::string hostInterfaceMismatch(std::int32_t componentVersion, std::string_view componentLibrary) {
  std::string why;
  if (componentVersion != kHostInterfaceVersion) {
    why = "the component implements host interface version ";
    why += std::to_string(componentVersion);
    why += ", this host was built for version ";
    why += std::to_string(kHostInterfaceVersion);
  } else if (componentLibrary != kStandardLibrary) {
    why = "the component was built with ";
    why += componentLibrary;
    why += ", this host with ";
    why += kStandardLibrary;
    why += " (both must use the same C++ standard library)";
  }
  return why;
}

// A picture the component hands out (one icon image, 24 bits per pixel,
// rows top to bottom, pixels as B, G, R bytes).
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;
  std::vector<std::uint8_t> pixels;
};

class IKernelInformation {
 public:
  virtual ~IKernelInformation() = default;
  virtual std::string DeviceName() = 0;
  virtual std::string ManufacturerName() = 0;
  virtual std::string ServerName() = 0;
  virtual std::string GetLocalVersion() = 0;
  virtual std::string DeviceDescription() = 0;
  virtual Ptr<Picture> DeviceIcon() = 0;
  virtual Ptr<Picture> ManufacturerIcon() = 0;
  virtual std::string ServerPath() = 0;
  virtual std::string ExternalHelpFile() = 0;
  virtual std::string StdMenuEntry(std::int32_t menuId) = 0;
  virtual std::int32_t ExtMenuEntry(std::int32_t index) = 0;
  virtual void GetExtMenuDescription(std::int32_t index, std::int32_t& applicationId, std::string& name,
                                     std::string& description) = 0;
};

using ComponentModelPtr = Ptr<IComponentModel>;
using ReferenceListPtr = Ptr<IDDReferenceList>;
using KernelPtr = Ptr<IKernel>;

class IDDDataModel {
 public:
  virtual ~IDDDataModel() = default;
  virtual void InitVariables(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                             const ReferenceListPtr& relationList) = 0;
  virtual void InitCommands(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                            const ReferenceListPtr& relationList) = 0;
  virtual void InitMenus(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                         const ReferenceListPtr& relationList) = 0;
  virtual void InitMethods(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                           const ReferenceListPtr& relationList) = 0;
  virtual void InitRelations(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                             const ReferenceListPtr& relationList) = 0;
  virtual void InitArrays(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                          const ReferenceListPtr& relationList) = 0;
  virtual void InitCollections(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                               const ReferenceListPtr& relationList) = 0;
  virtual void InitEditDisplays(const ComponentModelPtr& componentModel, const ReferenceListPtr& commandList,
                                const ReferenceListPtr& relationList) = 0;

  virtual Ptr<IDDVariable> ComputeVarAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                           const std::string& name, Ptr<IDDVariable>& obj) = 0;
  virtual Ptr<IDDVariable> ComputeVarType(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                          const std::string& name, Ptr<IDDVariable>& obj) = 0;
  virtual bool ComputeVarValidity(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                  const std::string& name, Ptr<IDDVariable>& obj) = 0;
  virtual Ptr<IDDCommand> ComputeCmdAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                          const std::string& name, Ptr<IDDCommand>& obj) = 0;
  virtual Ptr<IDDMenu> ComputeMenuAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                        const std::string& name, Ptr<IDDMenu>& obj) = 0;
  virtual Ptr<IDDMethod> ComputeMethodAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                            const std::string& name, Ptr<IDDMethod>& obj) = 0;
  virtual bool ComputeMethodValidity(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                     const std::string& name, Ptr<IDDMethod>& obj) = 0;
  virtual Ptr<IDDRefreshRelation> ComputeRefreshSpecifier(const KernelPtr& kernel,
                                                          const ComponentModelPtr& componentModel,
                                                          const std::string& name, Ptr<IDDRefreshRelation>& obj) = 0;
  virtual Ptr<IDDUnitRelation> ComputeUnitSpecifier(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                                    const std::string& name, Ptr<IDDUnitRelation>& obj) = 0;
  virtual Ptr<IDDItemArray> ComputeArrayAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                              const std::string& name, Ptr<IDDItemArray>& obj) = 0;
  virtual Ptr<IDDCollection> ComputeCollectionAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                                    const std::string& name, Ptr<IDDCollection>& obj) = 0;
  virtual Ptr<IDDEditDisplay> ComputeEditDisplayAttrs(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                                      const std::string& name, Ptr<IDDEditDisplay>& obj) = 0;
  virtual Ptr<IDDWriteAsOne> ComputeWriteAsOneSpecifier(const KernelPtr& kernel,
                                                        const ComponentModelPtr& componentModel,
                                                        const std::string& name, Ptr<IDDWriteAsOne>& obj) = 0;
  virtual void ExecuteMethodBody(const KernelPtr& kernel, const ComponentModelPtr& componentModel,
                                 const std::string& name, Ptr<IDDItem>& obj, bool& inAbort) = 0;
  virtual Ptr<IDDObjectCollection> GetCompilerAttrs() = 0;
};

}  // namespace qvr::host

// C entry points of the component library. The host creates the two classes
// through them; the caller owns the returned object.
#if defined(_WIN32)
#define QVR_EXPORT
#else
#define QVR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// The host interface version and standard library the component was built
// with (kHostInterfaceVersion, kStandardLibrary): plain C, so that a host
// can ask before it relies on anything else.
QVR_EXPORT std::int32_t QVR_HostInterfaceVersion();
QVR_EXPORT const char* QVR_HostStandardLibrary();
QVR_EXPORT qvr::host::IKernelInformation* QVR_CreateKernelInformation();
QVR_EXPORT qvr::host::IDDDataModel* QVR_CreateDDDataModel(qvr::host::IHostObjectFactory* factory);
// Reads deployment settings from the given file instead of the default one
// beside the library. Returns false when the file cannot be read or parsed.
QVR_EXPORT bool QVR_UseSettingsFile(const char* path);
}
