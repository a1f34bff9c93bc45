#include "com/wintest/host_servers.hpp"

#include <atomic>
#include <type_traits>
#include <utility>

#include "com/common/dispatch.hpp"
#include "com/common/errors.hpp"
#include "com/common/signature.hpp"
#include "com/common/text.hpp"

namespace qvr::comtest {

namespace {

using com::Bstr;
using com::ComArg;
using com::ComResult;
using com::fromBstr;
using com::newBstr;
using com::toVariantBool;

std::atomic<long> gMalformedBooleans{0};
std::atomic<long> gLiveServers{0};

// Booleans from the component must be automation booleans.
bool fromBool(VARIANT_BOOL v) {
  if (v != VARIANT_TRUE && v != VARIANT_FALSE) ++gMalformedBooleans;
  return v != VARIANT_FALSE;
}

// Private interface through which our COM views hand back the portable
// object they stand for (in-process only, never marshalled).
struct IHostInner : public IUnknown {};
constexpr GUID kIHostInner = {0x6b0e3c52, 0x1d7a, 0x4f0e, {0x9a, 0x41, 0x2c, 0x77, 0x10, 0x5e, 0x8d, 0x93}};

// How a COM argument of kind K reaches the portable object, and how the
// portable object's result of kind K is handed to COM (defined below).
template <class K>
struct Receive;
template <class K>
struct Give;

template <class I>
class ServerBase : public com::DispatchObject<ServerBase<I>, I, I, IHostInner, ISupportErrorInfo> {
  using Base = com::DispatchObject<ServerBase<I>, I, I, IHostInner, ISupportErrorInfo>;

 public:
  ServerBase() : Base(LIBID_QVRHartTypes) { ++gLiveServers; }
  virtual ~ServerBase() { --gLiveServers; }

  void* interfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(I)) return static_cast<I*>(this);
    if (riid == kIHostInner) return static_cast<IHostInner*>(this);
    if (riid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return extraInterface(riid);
  }
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override { return riid == __uuidof(I) ? S_OK : S_FALSE; }

 protected:
  virtual void* extraInterface(REFIID) { return nullptr; }
  template <class F>
  HRESULT run(F&& f) {
    return com::guard(__uuidof(I), L"QVRHartTypes", std::forward<F>(f));
  }
  // One operation: the portable object called (f) with the converted
  // COM arguments, its result converted into *out.
  template <class Ret, class... Kinds, class Out, class F, class... A>
  HRESULT answer(Out out, F&& f, A... a) {
    if constexpr (std::is_same_v<Ret, host::sig::None>) {
      return run([&] { f(Receive<Kinds>::get(a)...); });
    } else {
      if (!out) return E_POINTER;
      Give<Ret>::clear(out);
      return run([&] { Give<Ret>::put(out, f(Receive<Kinds>::get(a)...)); });
    }
  }
};

template <class I, class P>
class Server : public ServerBase<I> {
 public:
  explicit Server(Ptr<P> inner) : inner_(std::move(inner)) {}
  const Ptr<P>& inner() const { return inner_; }

 protected:
  P* in() const { return inner_.get(); }

 private:
  Ptr<P> inner_;
};

template <class P, class I>
Ptr<P> portable(I* p) {
  if (!p) return nullptr;
  ComPtr<IHostInner> h;
  if (FAILED(p->QueryInterface(kIHostInner, reinterpret_cast<void**>(h.out()))) || !h)
    throw host::HostError("object is not one of this host's objects");
  auto* server = dynamic_cast<Server<I, P>*>(h.get());
  if (!server) throw host::HostError("object is not one of this host's objects of that kind");
  return server->inner();
}

namespace sig = host::sig;

// ---- arguments: what the portable object gets for a COM argument ----

template <class K>
struct Receive {  // a reference to an interface: the portable object behind it
  static Ptr<typename K::Type> get(ComArg<K> p) { return portable<typename K::Type>(p); }
};
template <class K>
requires std::is_arithmetic_v<ComArg<K>>
struct Receive<K> {  // a number (a boolean below)
  static host::In<K> get(ComArg<K> v) { return v; }
};
template <>
struct Receive<sig::Bool> {
  static bool get(VARIANT_BOOL v) { return fromBool(v); }
};
template <>
struct Receive<sig::Text> {
  static std::string get(BSTR t) { return fromBstr(t); }
};
// Arguments by reference must be there.
template <class T>
T& present(T* p) {
  if (!p) throw com::ComError(E_POINTER, "null argument");
  return *p;
}
template <>
struct Receive<sig::TextInOut> {
  static std::string get(BSTR* t) { return fromBstr(present(t)); }
};
template <>
struct Receive<sig::KindInOut> {
  static host::ItemKind get(LONG* k) { return static_cast<host::ItemKind>(present(k)); }
};
template <>
struct Receive<sig::PromptList> {
  static Ptr<host::IDDObjectCollection> get(::IDDObjectCollection** list) {
    return portable<host::IDDObjectCollection>(present(list));
  }
};

// ---- results: what COM gets for a portable result ----

template <class K>
struct Give {  // a reference to an interface: our COM view of it
  static void clear(ComResult<K>* out) { *out = nullptr; }
  static void put(ComResult<K>* out, const host::Out<K>& p) { *out = serve(p).detach(); }
};
// A value result is only written on success.
template <class K>
struct GiveValue {
  static void clear(ComResult<K>*) {}
};
template <class K>
requires std::is_arithmetic_v<ComResult<K>>
struct Give<K> : GiveValue<K> {  // a number or a kind code (a boolean below)
  static void put(ComResult<K>* out, host::Out<K> v) { *out = static_cast<ComResult<K>>(v); }
};
template <>
struct Give<sig::Bool> : GiveValue<sig::Bool> {
  static void put(VARIANT_BOOL* out, bool v) { *out = toVariantBool(v); }
};
template <>
struct Give<sig::Text> : GiveValue<sig::Text> {
  static void put(BSTR* out, const std::string& t) { *out = newBstr(t); }
};
template <>
struct Give<sig::Current> : GiveValue<sig::Current> {
  static void put(VARIANT* out, const host::Value& v) { com::toVariant(v, out); }
};
// A list of our COM objects (the abort methods).
ComPtr<::IDDObjectCollection> collectionOf(std::vector<ComPtr<IDispatch>> items);
template <>
struct Give<sig::RefCollection> {
  static void clear(::IDDObjectCollection** out) { *out = nullptr; }
  static void put(::IDDObjectCollection** out, const std::vector<Ptr<host::IDDItemRef>>& refs) {
    std::vector<ComPtr<IDispatch>> items;
    for (const auto& ref : refs) {
      ComPtr<::IDDItemRef> r = serve(ref);
      items.push_back(ComPtr<IDispatch>(r.get()));
    }
    *out = collectionOf(std::move(items)).detach();
  }
};

// What a server of interface I holds and answers besides the operations of
// host/operations.def.
template <class I, class P>
class Serving : public Server<I, P> {
 public:
  using Server<I, P>::Server;
};

// Enumerates a snapshot of variants.
class VariantEnum final : public com::ComObject<VariantEnum, IEnumVARIANT> {
 public:
  explicit VariantEnum(std::vector<ComPtr<IDispatch>> items, std::size_t at = 0) : items_(std::move(items)), at_(at) {}
  void* interfaceFor(REFIID riid) {
    return riid == IID_IUnknown || riid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
  }
  STDMETHODIMP Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    for (; n < count && at_ < items_.size(); ++n, ++at_) {
      VariantInit(&out[n]);
      out[n].vt = VT_DISPATCH;
      out[n].pdispVal = items_[at_].copy();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    at_ += count;
    if (at_ > items_.size()) {
      at_ = items_.size();
      return S_FALSE;
    }
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    at_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new VariantEnum(items_, at_);
    return S_OK;
  }

 private:
  std::vector<ComPtr<IDispatch>> items_;
  std::size_t at_;
};

// A collection: either the host's portable collection object (which holds
// no elements here) or a list of our COM objects (abort methods), counted
// by a portable object of its own.
class ListCount final : public host::IDDObjectCollection {
 public:
  explicit ListCount(std::size_t n) : n_(static_cast<std::int32_t>(n)) {}
  std::int32_t Count() override { return n_; }

 private:
  std::int32_t n_;
};
template <>
class Serving<::IDDObjectCollection, host::IDDObjectCollection>
    : public Server<::IDDObjectCollection, host::IDDObjectCollection> {
 public:
  using Server::Server;
  explicit Serving(std::vector<ComPtr<IDispatch>> items)
      : Server(std::make_shared<ListCount>(items.size())), items_(std::move(items)) {}
  STDMETHODIMP get_Item(LONG index, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (index < 1 || static_cast<std::size_t>(index) > items_.size()) return DISP_E_BADINDEX;
    out->vt = VT_DISPATCH;
    out->pdispVal = items_[static_cast<std::size_t>(index - 1)].copy();
    return S_OK;
  }
  STDMETHODIMP get__NewEnum(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = new VariantEnum(items_);
    return S_OK;
  }

 private:
  std::vector<ComPtr<IDispatch>> items_;
};

// The method context also answers IDDMethodContextEx (no members).
template <>
class Serving<::IDDMethodContext, host::IDDMethodContext> : public Server<::IDDMethodContext, host::IDDMethodContext>,
                                                            public ::IDDMethodContextEx {
 public:
  using Server::Server;
  // IUnknown and IDispatch of the second interface: the same object.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Server::QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return Server::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return Server::Release(); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return Server::GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return Server::GetTypeInfo(index, lcid, info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return Server::GetIDsOfNames(riid, names, count, lcid, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    return Server::Invoke(id, riid, lcid, flags, params, result, exception, argError);
  }

 protected:
  void* extraInterface(REFIID riid) override {
    return riid == IID_IDDMethodContextEx ? static_cast<::IDDMethodContextEx*>(this) : nullptr;
  }
};

// One server per interface of host/operations.def.
#define QVR_INTERFACE(I)                                 \
  class I##Server final : public Serving<::I, host::I> { \
   public:                                               \
    using Serving::Serving;
#define QVR_OP(I, Kind, Name, Id, Ret, ...)                                                                    \
  STDMETHODIMP QVR_COM_NAME(Kind, Name)(QVR_COM_PARAMS(Ret, __VA_ARGS__)) override {                           \
    return this->template answer<QVR_KIND(Ret) QVR_EACH(QVR_KIND_ARG, __VA_ARGS__)>(                           \
        QVR_COM_OUT_ARG(Ret),                                                                                  \
        [&](auto&&... v) -> decltype(auto) { return this->in()->Name(v...); } QVR_EACH(QVR_ARG, __VA_ARGS__)); \
  }
#define QVR_END(I) \
  }                \
  ;
#include "host/operations.def"

ComPtr<::IDDObjectCollection> collectionOf(std::vector<ComPtr<IDispatch>> items) {
  return ComPtr<::IDDObjectCollection>::adopt(new IDDObjectCollectionServer(std::move(items)));
}

}  // namespace

#define QVR_INTERFACE(I) \
  ComPtr<::I> serve(const Ptr<host::I>& p) { return p ? ComPtr<::I>::adopt(new I##Server(p)) : ComPtr<::I>(); }
#include "host/operations.def"

long malformedBooleans() { return gMalformedBooleans; }
long liveServers() { return gLiveServers; }

// ---- the host's creatable classes ----

namespace {

// Makes one creatable class's instance with the host's factory.
using Make = ComPtr<IUnknown> (*)(host::IHostObjectFactory&);

template <auto New>
ComPtr<IUnknown> makeWith(host::IHostObjectFactory& factory) {
  auto object = serve((factory.*New)());
  return ComPtr<IUnknown>(object.get());
}

struct CreatableClass {
  const CLSID* clsid;
  Make make;
};

const CreatableClass kClasses[] = {
#define QVR_CLASS(Name) {&CLSID_DD##Name, &makeWith<&host::IHostObjectFactory::New##Name>},
#include "host/operations.def"
};

}  // namespace

HostClasses::HostClasses(host::IHostObjectFactory& factory) {
  for (const CreatableClass& c : kClasses) {
    auto create = [&factory, make = c.make](REFIID riid, void** ppv) -> HRESULT {
      ComPtr<IUnknown> object = make(factory);
      return object ? object->QueryInterface(riid, ppv) : E_OUTOFMEMORY;
    };
    // The test program stays loaded anyway: LockServer has nothing to do.
    auto* object = new com::ClassFactory<decltype(create)>(create, nullptr);
    DWORD cookie = 0;
    const HRESULT hr = CoRegisterClassObject(*c.clsid, object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    object->Release();
    if (FAILED(hr))
      ok_ = false;
    else
      cookies_.push_back(cookie);
  }
}

HostClasses::~HostClasses() {
  for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
}

// ---- the component's data model through COM ----

namespace {

class ComDataModel final : public host::IDDDataModel {
 public:
  explicit ComDataModel(ComPtr<::IDDDataModel> model) : p_(std::move(model)) {}

  using InitOp = HRESULT (STDMETHODCALLTYPE ::IDDDataModel::*)(::IComponentModel*, ::IDDReferenceList*,
                                                               ::IDDReferenceList*);
  void init(InitOp op, const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
            const host::ReferenceListPtr& r) {
    com::check((p_.get()->*op)(serve(m).get(), serve(c).get(), serve(r).get()), p_.get());
  }
  void InitVariables(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                     const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitVariables, m, c, r);
  }
  void InitCommands(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                    const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitCommands, m, c, r);
  }
  void InitMenus(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                 const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitMenus, m, c, r);
  }
  void InitMethods(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                   const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitMethods, m, c, r);
  }
  void InitRelations(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                     const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitRelations, m, c, r);
  }
  void InitArrays(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                  const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitArrays, m, c, r);
  }
  void InitCollections(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                       const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitCollections, m, c, r);
  }
  void InitEditDisplays(const host::ComponentModelPtr& m, const host::ReferenceListPtr& c,
                        const host::ReferenceListPtr& r) override {
    init(&::IDDDataModel::InitEditDisplays, m, c, r);
  }

  // Obj goes by reference: when the component puts another object there,
  // the caller's reference follows it.
  template <class P, class I, class Op>
  Ptr<P> compute(Op op, const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& name,
                 Ptr<P>& obj) {
    Bstr n(name);
    I* o = serve(obj).detach();
    I* result = nullptr;
    const HRESULT hr = (p_.get()->*op)(serve(k).get(), serve(m).get(), n.ref(), &o, &result);
    ComPtr<I> objOut = ComPtr<I>::adopt(o), resultOut = ComPtr<I>::adopt(result);
    com::check(hr, p_.get());
    obj = portable<P>(objOut.get());
    return portable<P>(resultOut.get());
  }
  template <class P, class I, class Op>
  bool validity(Op op, const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& name,
                Ptr<P>& obj) {
    Bstr n(name);
    I* o = serve(obj).detach();
    VARIANT_BOOL valid = VARIANT_FALSE;
    const HRESULT hr = (p_.get()->*op)(serve(k).get(), serve(m).get(), n.ref(), &o, &valid);
    ComPtr<I> objOut = ComPtr<I>::adopt(o);
    com::check(hr, p_.get());
    obj = portable<P>(objOut.get());
    return fromBool(valid);
  }

  Ptr<host::IDDVariable> ComputeVarAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                         const std::string& n, Ptr<host::IDDVariable>& o) override {
    return compute<host::IDDVariable, ::IDDVariable>(&::IDDDataModel::ComputeVarAttrs, k, m, n, o);
  }
  Ptr<host::IDDVariable> ComputeVarType(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                        const std::string& n, Ptr<host::IDDVariable>& o) override {
    return compute<host::IDDVariable, ::IDDVariable>(&::IDDDataModel::ComputeVarType, k, m, n, o);
  }
  bool ComputeVarValidity(const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& n,
                          Ptr<host::IDDVariable>& o) override {
    return validity<host::IDDVariable, ::IDDVariable>(&::IDDDataModel::ComputeVarValidity, k, m, n, o);
  }
  Ptr<host::IDDCommand> ComputeCmdAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                        const std::string& n, Ptr<host::IDDCommand>& o) override {
    return compute<host::IDDCommand, ::IDDCommand>(&::IDDDataModel::ComputeCmdAttrs, k, m, n, o);
  }
  Ptr<host::IDDMenu> ComputeMenuAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& n,
                                      Ptr<host::IDDMenu>& o) override {
    return compute<host::IDDMenu, ::IDDMenu>(&::IDDDataModel::ComputeMenuAttrs, k, m, n, o);
  }
  Ptr<host::IDDMethod> ComputeMethodAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                          const std::string& n, Ptr<host::IDDMethod>& o) override {
    return compute<host::IDDMethod, ::IDDMethod>(&::IDDDataModel::ComputeMethodAttrs, k, m, n, o);
  }
  bool ComputeMethodValidity(const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& n,
                             Ptr<host::IDDMethod>& o) override {
    return validity<host::IDDMethod, ::IDDMethod>(&::IDDDataModel::ComputeMethodValidity, k, m, n, o);
  }
  Ptr<host::IDDRefreshRelation> ComputeRefreshSpecifier(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                                        const std::string& n,
                                                        Ptr<host::IDDRefreshRelation>& o) override {
    return compute<host::IDDRefreshRelation, ::IDDRefreshRelation>(&::IDDDataModel::ComputeRefreshSpecifier, k, m, n,
                                                                   o);
  }
  Ptr<host::IDDUnitRelation> ComputeUnitSpecifier(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                                  const std::string& n, Ptr<host::IDDUnitRelation>& o) override {
    return compute<host::IDDUnitRelation, ::IDDUnitRelation>(&::IDDDataModel::ComputeUnitSpecifier, k, m, n, o);
  }
  Ptr<host::IDDItemArray> ComputeArrayAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                            const std::string& n, Ptr<host::IDDItemArray>& o) override {
    return compute<host::IDDItemArray, ::IDDItemArray>(&::IDDDataModel::ComputeArrayAttrs, k, m, n, o);
  }
  Ptr<host::IDDCollection> ComputeCollectionAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                                  const std::string& n, Ptr<host::IDDCollection>& o) override {
    return compute<host::IDDCollection, ::IDDCollection>(&::IDDDataModel::ComputeCollectionAttrs, k, m, n, o);
  }
  Ptr<host::IDDEditDisplay> ComputeEditDisplayAttrs(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                                    const std::string& n, Ptr<host::IDDEditDisplay>& o) override {
    return compute<host::IDDEditDisplay, ::IDDEditDisplay>(&::IDDDataModel::ComputeEditDisplayAttrs, k, m, n, o);
  }
  Ptr<host::IDDWriteAsOne> ComputeWriteAsOneSpecifier(const host::KernelPtr& k, const host::ComponentModelPtr& m,
                                                      const std::string& n, Ptr<host::IDDWriteAsOne>& o) override {
    return compute<host::IDDWriteAsOne, ::IDDWriteAsOne>(&::IDDDataModel::ComputeWriteAsOneSpecifier, k, m, n, o);
  }
  void ExecuteMethodBody(const host::KernelPtr& k, const host::ComponentModelPtr& m, const std::string& name,
                         Ptr<host::IDDItem>& obj, bool& inAbort) override {
    Bstr n(name);
    ::IDDItem* o = serve(obj).detach();
    VARIANT_BOOL abort = toVariantBool(inAbort);
    const HRESULT hr = p_->ExecuteMethodBody(serve(k).get(), serve(m).get(), n.ref(), &o, &abort);
    ComPtr<::IDDItem> objOut = ComPtr<::IDDItem>::adopt(o);
    com::check(hr, p_.get());
    obj = portable<host::IDDItem>(objOut.get());
    inAbort = fromBool(abort);
  }
  Ptr<host::IDDObjectCollection> GetCompilerAttrs() override {
    ComPtr<::IDDObjectCollection> attrs;
    com::check(p_->GetCompilerAttrs(attrs.out()), p_.get());
    return portable<host::IDDObjectCollection>(attrs.get());
  }

 private:
  ComPtr<::IDDDataModel> p_;
};

}  // namespace

std::unique_ptr<host::IDDDataModel> comDataModel(const ComPtr<::IDDDataModel>& model) {
  return std::make_unique<ComDataModel>(model);
}

}  // namespace qvr::comtest
