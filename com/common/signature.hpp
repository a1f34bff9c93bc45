// The COM side of the value kinds of host/operations.def: the type of an
// argument of kind K (ComArg) and of the variable a result of kind K is
// returned into (ComResult), and the macros that spell an operation's COM
// member and its parameters. Both sides of the boundary use it: the DLL's
// adapters (com/src) and the test host's servers (com/wintest).
#pragma once

#include "QVRHartComps.h"
#include "host/signature.hpp"

namespace qvr::com {

template <class K>
struct ComKind;

#define QVR_INTERFACE(I)        \
  template <>                   \
  struct ComKind<QVR_KIND(I)> { \
    using Interface = ::I;      \
    using Arg = ::I*;           \
    using Result = ::I*;        \
  };
#include "host/operations.def"

// Arg: the type of an argument; Result: what a result is returned into.
template <class A, class R>
struct ComTypes {
  using Arg = A;
  using Result = R;
};
// (void: no argument, or no result, of that kind.)
template <>
struct ComKind<host::sig::Long> : ComTypes<LONG, LONG> {};
template <>
struct ComKind<host::sig::Short> : ComTypes<SHORT, SHORT> {};
template <>
struct ComKind<host::sig::Real> : ComTypes<double, double> {};
template <>
struct ComKind<host::sig::Bool> : ComTypes<VARIANT_BOOL, VARIANT_BOOL> {};
template <>
struct ComKind<host::sig::Text> : ComTypes<BSTR, BSTR> {};
template <>
struct ComKind<host::sig::Byte> : ComTypes<void, BYTE> {};
template <>
struct ComKind<host::sig::KindCode> : ComTypes<void, LONG> {};
template <>
struct ComKind<host::sig::Current> : ComTypes<void, VARIANT> {};
template <>
struct ComKind<host::sig::TextInOut> : ComTypes<BSTR*, void> {};
template <>
struct ComKind<host::sig::KindInOut> : ComTypes<LONG*, void> {};
template <>
struct ComKind<host::sig::PromptList> : ComTypes<::IDDObjectCollection**, void> {};
template <>
struct ComKind<host::sig::RefCollection> : ComTypes<void, ::IDDObjectCollection*> {};
template <>
struct ComKind<host::sig::Unknown> : ComTypes<void, IUnknown*> {};

template <class K>
using ComArg = typename ComKind<K>::Arg;
template <class K>
using ComResult = typename ComKind<K>::Result;

}  // namespace qvr::com

// The COM member of an operation: Name, get_Name, put_Name or putref_Name.
#define QVR_COM_NAME(Kind, Name) QVR_CAT(QVR_COM_NAME_, Kind)(Name)
#define QVR_COM_NAME_Call(Name) Name
#define QVR_COM_NAME_Get(Name) get_##Name
#define QVR_COM_NAME_HiddenGet(Name) get_##Name
#define QVR_COM_NAME_Put(Name) put_##Name
#define QVR_COM_NAME_PutRef(Name) putref_##Name

// The COM parameters of an operation: its arguments a1 … then, when it has
// a result, the address `out` the result goes to.
#define QVR_COM_PARAM(K, n) ::qvr::com::ComArg<QVR_KIND(K)> a##n
#define QVR_COM_PARAMS(Ret, ...) \
  QVR_LIST(QVR_COM_PARAM, __VA_ARGS__) QVR_CAT(QVR_COM_OUT_, QVR_IS_NONE(Ret))(Ret __VA_OPT__(, ) __VA_ARGS__)
#define QVR_COM_OUT_1(Ret, ...)
#define QVR_COM_OUT_0(Ret, ...) __VA_OPT__(, )::qvr::com::ComResult<QVR_KIND(Ret)>* out
// The result's address, or nullptr for an operation without a result.
#define QVR_COM_OUT_ARG(Ret) QVR_CAT(QVR_COM_OUT_ARG_, QVR_IS_NONE(Ret))
#define QVR_COM_OUT_ARG_1 nullptr
#define QVR_COM_OUT_ARG_0 out
