// A library that answers the loader's first questions as a component built
// for another host would (QVR_MISMATCH: version, library or nothing): the
// loader must refuse it before it calls anything that passes a C++ object.
#include <cstdint>

#include "host/component.hpp"

extern "C" {
#if QVR_MISMATCH != 0
QVR_EXPORT std::int32_t QVR_HostInterfaceVersion() {
  return QVR_MISMATCH == 1 ? qvr::host::kHostInterfaceVersion + 1 : qvr::host::kHostInterfaceVersion;
}
QVR_EXPORT const char* QVR_HostStandardLibrary() {
  return QVR_MISMATCH == 2 ? "another standard library" : qvr::host::kStandardLibrary.data();
}
#endif
// Never reached: a crash here would show that the loader called it.
QVR_EXPORT qvr::host::IKernelInformation* QVR_CreateKernelInformation() { __builtin_trap(); }
}
