// The test host's side of the COM boundary: COM objects standing for the
// reference host's portable objects (so that the component DLL works on
// real COM host objects), the host's creatable classes served from this
// program, and a portable IDDDataModel that calls the DLL through COM.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QVRHartComps.h"
#include "com/common/com_ptr.hpp"
#include "com/common/signature.hpp"
#include "host/component.hpp"

namespace qvr::comtest {

using com::ComPtr;
using host::Ptr;

// COM views of portable host objects (null for an empty reference), one
// per interface of host/operations.def.
#define QVR_INTERFACE(I) ComPtr<::I> serve(const Ptr<host::I>& p);
#include "host/operations.def"

// Automation booleans the component passed that were neither 0 nor -1.
long malformedBooleans();
// COM views of host objects alive now.
long liveServers();

// Serves the host's creatable classes (DDVariable, DDItemRef, ...) from this
// program while it lives, each made by the given factory.
class HostClasses {
 public:
  explicit HostClasses(host::IHostObjectFactory& factory);
  ~HostClasses();
  HostClasses(const HostClasses&) = delete;
  HostClasses& operator=(const HostClasses&) = delete;
  bool registered() const { return ok_; }

 private:
  bool ok_ = true;
  std::vector<DWORD> cookies_;
};

// IDDDataModel over the component's COM class: every call goes through the
// DLL, with our COM views of the portable host objects.
std::unique_ptr<host::IDDDataModel> comDataModel(const ComPtr<::IDDDataModel>& model);

}  // namespace qvr::comtest
