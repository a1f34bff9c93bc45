#include "com/src/host_adapters.hpp"

#include <cstdio>
#include <type_traits>

#include "com/common/text.hpp"

namespace qvr::com {

namespace {

using host::Ptr;
namespace sig = host::sig;

// ---- arguments: what a portable argument of each kind passes to COM ----

template <class K>
struct Pass {  // a reference to an interface
  static auto pass(host::In<K> p) { return unwrap<typename ComKind<K>::Interface>(p); }
};
template <class K>
requires std::is_arithmetic_v<ComArg<K>>
struct Pass<K> {  // a number (a boolean below)
  static ComArg<K> pass(host::In<K> v) { return v; }
};
template <>
struct Pass<sig::Bool> {
  static VARIANT_BOOL pass(bool v) { return toVariantBool(v); }
};
template <>
struct Pass<sig::Text> {
  static Bstr pass(const std::string& t) { return Bstr(t); }
};
// By reference: the callee may replace the string.
struct TextInOut {
  Bstr text;
  operator BSTR*() { return text.ref(); }
};
template <>
struct Pass<sig::TextInOut> {
  static TextInOut pass(const std::string& t) { return {Bstr(t)}; }
};
struct KindInOut {
  LONG kind;
  operator LONG*() { return &kind; }
};
template <>
struct Pass<sig::KindInOut> {
  static KindInOut pass(host::ItemKind k) { return {static_cast<LONG>(k)}; }
};
// By reference; what the callee leaves there is released, never read.
struct PromptList {
  PromptList(::IDDObjectCollection* p) : passed(ComPtr<::IDDObjectCollection>(p).copy()) {}
  PromptList(const PromptList&) = delete;
  ~PromptList() {
    if (passed) passed->Release();
  }
  operator ::IDDObjectCollection**() { return &passed; }
  ::IDDObjectCollection* passed;
};
template <>
struct Pass<sig::PromptList> {
  static PromptList pass(const Ptr<host::IDDObjectCollection>& p) { return {unwrap<::IDDObjectCollection>(p)}; }
};

// ---- results: where COM returns a result of each kind, and what the
// component gets. Whatever COM returned is owned before the call is
// checked, so that a failed call leaks nothing. ----

template <class K>
struct Take {  // a reference to an interface
  ComResult<K> raw = nullptr;
  ComResult<K>* out() { return &raw; }
  template <class I>
  host::Out<K> take(HRESULT hr, I* self) {
    auto owned = ComPtr<typename ComKind<K>::Interface>::adopt(raw);
    check(hr, self);
    return wrap(owned.get());
  }
};
template <class K>
requires std::is_arithmetic_v<ComResult<K>>
struct Take<K> {  // a number or a kind code (a boolean below)
  ComResult<K> raw{};
  ComResult<K>* out() { return &raw; }
  template <class I>
  host::Out<K> take(HRESULT hr, I* self) {
    check(hr, self);
    return static_cast<host::Out<K>>(raw);
  }
};
template <>
struct Take<sig::Bool> {
  VARIANT_BOOL raw = VARIANT_FALSE;
  VARIANT_BOOL* out() { return &raw; }
  template <class I>
  bool take(HRESULT hr, I* self) {
    check(hr, self);
    return fromVariantBool(raw);
  }
};
template <>
struct Take<sig::Text> {
  Bstr text;
  BSTR* out() { return text.out(); }
  template <class I>
  std::string take(HRESULT hr, I* self) {
    check(hr, self);
    return fromBstr(text);
  }
};
template <>
struct Take<sig::Current> {
  Variant value;
  VARIANT* out() { return value.get(); }
  template <class I>
  host::Value take(HRESULT hr, I* self) {
    check(hr, self);
    return fromVariant(*value.get());
  }
};
// The abort methods arrive as an automation collection (1-based) of item
// references.
template <>
struct Take<sig::RefCollection> {
  ComPtr<::IDDObjectCollection> list;
  ::IDDObjectCollection** out() { return list.out(); }
  template <class I>
  std::vector<Ptr<host::IDDItemRef>> take(HRESULT hr, I* self) {
    check(hr, self);
    std::vector<Ptr<host::IDDItemRef>> refs;
    if (!list) return refs;
    LONG count = 0;
    check(list->get_Count(&count), list.get());
    for (LONG i = 1; i <= count; ++i) {
      Variant element;
      check(list->get_Item(i, element.get()), list.get());
      VARIANT* v = element.get();
      IUnknown* unknown = v->vt == VT_DISPATCH ? v->pdispVal : v->vt == VT_UNKNOWN ? v->punkVal : nullptr;
      ComPtr<::IDDItemRef> ref;
      if (!unknown || FAILED(unknown->QueryInterface(__uuidof(::IDDItemRef), reinterpret_cast<void**>(ref.out()))))
        throw host::HostError("abort method list holds an element that is not an item reference");
      refs.push_back(wrap(ref.get()));
    }
    return refs;
  }
};

// One operation: the COM member called with the converted arguments, its
// result converted back.
template <class Ret, class... Kinds, class I, class M, class... A>
host::Out<Ret> invoke(I* self, M member, const A&... args) {
  if constexpr (std::is_same_v<Ret, sig::None>) {
    check((self->*member)(Pass<Kinds>::pass(args)...), self);
  } else {
    Take<Ret> result;
    const HRESULT hr = (self->*member)(Pass<Kinds>::pass(args)..., result.out());
    return result.take(hr, self);
  }
}

// What an adapter of interface I holds.
template <class I>
class Adapting : public Held<I> {
 public:
  using Held<I>::Held;
};
// The host's context also answers its extended interface; the component
// asks for it and calls none of it.
template <>
class Adapting<::IDDMethodContext> : public Held<::IDDMethodContext> {
 public:
  explicit Adapting(::IDDMethodContext* p) : Held(p) {
    ComPtr<::IDDMethodContextEx> extended = p_.as<::IDDMethodContextEx>();
  }
};

#define QVR_INTERFACE(I)                                          \
  class I##Adapter final : public host::I, public Adapting<::I> { \
   public:                                                        \
    using Adapting::Adapting;
#define QVR_OP(I, Kind, Name, Id, Ret, ...)                                       \
  QVR_RESULT(Ret) Name(QVR_LIST(QVR_PARAM, __VA_ARGS__)) override {               \
    return invoke<QVR_KIND(Ret) QVR_EACH(QVR_KIND_ARG, __VA_ARGS__)>(             \
        p_.get(), &::I::QVR_COM_NAME(Kind, Name) QVR_EACH(QVR_ARG, __VA_ARGS__)); \
  }
#define QVR_END(I) \
  }                \
  ;
#include "host/operations.def"

// Creates the host's item objects by class identifier.
class HostObjectFactory final : public host::IHostObjectFactory {
 private:
  template <class I>
  auto create(REFCLSID clsid, const char* name) {
    ComPtr<I> p;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, __uuidof(I),
                                        reinterpret_cast<void**>(p.out()));
    if (FAILED(hr) || !p) {
      char text[128];
      std::snprintf(text, sizeof text, "the host class %s cannot be created (HRESULT 0x%08lX)", name,
                    static_cast<unsigned long>(hr));
      throw ComError(FAILED(hr) ? hr : E_NOINTERFACE, text);
    }
    return wrap(p.get());
  }

 public:
#define QVR_CLASS(Name) \
  Ptr<host::IDD##Name> New##Name() override { return create<::IDD##Name>(CLSID_DD##Name, "DD" #Name); }
#include "host/operations.def"
};

}  // namespace

#define QVR_INTERFACE(I) \
  Ptr<host::I> wrap(::I* p) { return p ? std::make_shared<I##Adapter>(p) : nullptr; }
#include "host/operations.def"

std::unique_ptr<host::IHostObjectFactory> makeHostObjectFactory() { return std::make_unique<HostObjectFactory>(); }

}  // namespace qvr::com
