// The value kinds of host/operations.def and the macros that turn its rows
// into declarations. A kind says what a value is on each side of the host
// boundary: the portable type the component uses (In for an argument, Out
// for a result) and, for the check against the type library, the type the
// IDL writes. An interface name used as a kind (sig::IDDItemRef …) is a
// reference to that interface, empty as a null pointer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.hpp"

namespace qvr::host {

#define QVR_INTERFACE(I) class I;
#include "host/operations.def"

namespace sig {

// No result.
struct None {
  using Out = void;
};
struct Long {
  using In = std::int32_t;
  using Out = std::int32_t;
  static constexpr const char* idl = "long";
};
struct Short {
  using In = std::int16_t;
  using Out = std::int16_t;
  static constexpr const char* idl = "short";
};
struct Real {
  using In = double;
  using Out = double;
  static constexpr const char* idl = "double";
};
struct Bool {
  using In = bool;
  using Out = bool;
  static constexpr const char* idl = "VARIANT_BOOL";
};
struct Text {
  using In = const std::string&;
  using Out = std::string;
  static constexpr const char* idl = "BSTR";
};
struct Byte {
  using Out = std::uint8_t;
  static constexpr const char* idl = "unsigned char";
};
// An item kind code.
struct KindCode {
  using Out = ItemKind;
  static constexpr const char* idl = "long";
};
// A variable's current value (a VARIANT).
struct Current {
  using Out = Value;
  static constexpr const char* idl = "VARIANT";
};
// IDDItemRef.Init's two arguments, which COM passes by reference.
struct TextInOut {
  using In = const std::string&;
  static constexpr const char* idl = "[in, out] BSTR*";
};
struct KindInOut {
  using In = ItemKind;
  static constexpr const char* idl = "[in, out] long*";
};
// SetPromptList's collection, which COM passes by reference.
struct PromptList {
  using In = const Ptr<IDDObjectCollection>&;
  static constexpr const char* idl = "[in, out] IDDObjectCollection**";
};
// The abort methods: item references, on COM an IDDObjectCollection.
struct RefCollection {
  using Out = std::vector<Ptr<IDDItemRef>>;
  static constexpr const char* idl = "IDDObjectCollection*";
};
// An enumerator (COM only).
struct Unknown {
  static constexpr const char* idl = "IUnknown*";
};

// A reference to interface I.
template <class I>
struct Interface {
  using Type = I;
  using In = const Ptr<I>&;
  using Out = Ptr<I>;
};

#define QVR_INTERFACE(I)                       \
  struct I : Interface<::qvr::host::I> {       \
    static constexpr const char* idl = #I "*"; \
  };
#include "host/operations.def"

}  // namespace sig

template <class Kind>
using In = typename Kind::In;
template <class Kind>
using Out = typename Kind::Out;

}  // namespace qvr::host

// ---- macros over the rows of host/operations.def ----

#define QVR_CAT(a, b) QVR_CAT_(a, b)
#define QVR_CAT_(a, b) a##b

// Number of arguments, 0 to 4.
#define QVR_COUNT(...) QVR_COUNT_(__VA_OPT__(__VA_ARGS__, ) 4, 3, 2, 1, 0)
#define QVR_COUNT_(a, b, c, d, n, ...) n

// F(x, position) for each argument, separated by commas (QVR_LIST) or not
// (QVR_EACH).
#define QVR_LIST(F, ...) QVR_CAT(QVR_LIST_, QVR_COUNT(__VA_ARGS__))(F __VA_OPT__(, ) __VA_ARGS__)
#define QVR_LIST_0(F)
#define QVR_LIST_1(F, a) F(a, 1)
#define QVR_LIST_2(F, a, b) F(a, 1), F(b, 2)
#define QVR_LIST_3(F, a, b, c) F(a, 1), F(b, 2), F(c, 3)
#define QVR_LIST_4(F, a, b, c, d) F(a, 1), F(b, 2), F(c, 3), F(d, 4)
#define QVR_EACH(F, ...) QVR_CAT(QVR_EACH_, QVR_COUNT(__VA_ARGS__))(F __VA_OPT__(, ) __VA_ARGS__)
#define QVR_EACH_0(F)
#define QVR_EACH_1(F, a) F(a, 1)
#define QVR_EACH_2(F, a, b) F(a, 1) F(b, 2)
#define QVR_EACH_3(F, a, b, c) F(a, 1) F(b, 2) F(c, 3)
#define QVR_EACH_4(F, a, b, c, d) F(a, 1) F(b, 2) F(c, 3) F(d, 4)

// 1 when the result kind is None, else 0.
#define QVR_IS_NONE(Ret) QVR_SECOND(QVR_CAT(QVR_IS_NONE_, Ret), 0, ~)
#define QVR_IS_NONE_None ~, 1
#define QVR_SECOND(...) QVR_SECOND_(__VA_ARGS__)
#define QVR_SECOND_(a, b, ...) b

// The kind as a type, a portable parameter named aN, and that name.
#define QVR_KIND(K) ::qvr::host::sig::K
#define QVR_PARAM(K, n) ::qvr::host::In<QVR_KIND(K)> a##n
#define QVR_ARG(K, n) , a##n
#define QVR_KIND_ARG(K, n) , QVR_KIND(K)
#define QVR_RESULT(Ret) ::qvr::host::Out<QVR_KIND(Ret)>
