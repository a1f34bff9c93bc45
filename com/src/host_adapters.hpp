// Adapters from the host's COM objects to the portable host interfaces the
// component works on, one per interface of host/operations.def. Each
// adapter holds one reference to its COM object and converts texts,
// booleans and values at the boundary; a failed COM call raises a ComError
// (a HostError) that ends the current operation.
#pragma once

#include <memory>

#include "com/common/com_ptr.hpp"
#include "com/common/errors.hpp"
#include "com/common/signature.hpp"
#include "host/component.hpp"

namespace qvr::com {

// Base of every adapter: the COM object it stands for.
template <class I>
class Held {
 public:
  explicit Held(I* p) : p_(p) {}
  virtual ~Held() = default;
  I* com() const { return p_.get(); }

 protected:
  ComPtr<I> p_;
};

// The COM object behind a portable host object (null for an empty
// reference). Every host object the component holds came from the host, so
// anything else is a fault of the component.
template <class I, class P>
I* unwrap(const host::Ptr<P>& p) {
  if (!p) return nullptr;
  auto* held = dynamic_cast<Held<I>*>(p.get());
  if (!held) throw host::HostError("object passed to the host was not made by the host");
  return held->com();
}

// Portable views of COM host objects; a null pointer gives an empty
// reference.
#define QVR_INTERFACE(I) host::Ptr<host::I> wrap(::I* p);
#include "host/operations.def"

// The host's creatable classes, made with CoCreateInstance.
std::unique_ptr<host::IHostObjectFactory> makeHostObjectFactory();

}  // namespace qvr::com
