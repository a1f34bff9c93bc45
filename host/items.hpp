// What the component may ask of the host's objects: one abstract class per
// host interface, one pure virtual function per operation, both from
// host/operations.def. Every operation is named as the host names it; a
// property the host lets the component set is a one-argument overload, a
// property it reads is the zero-argument one. Host objects are shared; an
// empty reference is a null pointer.
#pragma once

#include "host/signature.hpp"

namespace qvr::host {

#define QVR_INTERFACE(I) \
  class I {              \
   public:               \
    virtual ~I() = default;
#define QVR_OP(I, Kind, Name, Id, Ret, ...) virtual QVR_RESULT(Ret) Name(QVR_LIST(QVR_PARAM, __VA_ARGS__)) = 0;
#define QVR_END(I) \
  }                \
  ;
#include "host/operations.def"

// The host's creatable classes. Every host object the component makes comes
// from here; the host hands its factory to the component when it creates it.
class IHostObjectFactory {
 public:
  virtual ~IHostObjectFactory() = default;
#define QVR_CLASS(Name) virtual Ptr<IDD##Name> New##Name() = 0;
#include "host/operations.def"
};

}  // namespace qvr::host
