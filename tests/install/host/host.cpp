// The smallest C++ host of the installed component: it links the library,
// checks the host interface as the header's contract asks, and asks the
// component who it is.
#include <iostream>
#include <memory>

#include "host/component.hpp"

int main() {
  const std::string why = qvr::host::hostInterfaceMismatch(QVR_HostInterfaceVersion(), QVR_HostStandardLibrary());
  if (!why.empty()) {
    std::cerr << "cannot use the component: " << why << "\n";
    return 1;
  }
  const std::unique_ptr<qvr::host::IKernelInformation> kernel(QVR_CreateKernelInformation());
  std::cout << kernel->DeviceName() << ", host interface " << QVR_HostInterfaceVersion() << "\n";
  return 0;
}
