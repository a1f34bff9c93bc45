#include "com/wintest/host_servers.hpp"

#include <atomic>
#include <utility>

#include "com/common/dispatch.hpp"
#include "com/common/errors.hpp"
#include "com/common/text.hpp"

namespace qvr::comtest {

namespace {

using com::Bstr;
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
  // An interface result: our COM view of what f returns.
  template <class R, class F>
  HRESULT give(R** out, F&& f) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return run([&] { *out = serve(f()).detach(); });
  }
  template <class T, class F>
  HRESULT value(T* out, F&& f) {
    if (!out) return E_POINTER;
    return run([&] { *out = f(); });
  }
  HRESULT text(BSTR* out, const std::string& t) {
    if (!out) return E_POINTER;
    *out = newBstr(t);
    return S_OK;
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

#define QVR_SERVER(Name, I, P) class Name final : public Server<I, P>

QVR_SERVER(ItemRefServer, ::IDDItemRef, host::IDDItemRef) {
 public:
  using Server::Server;
  STDMETHODIMP Init(BSTR * name, LONG * kind) override {
    if (!name || !kind) return E_POINTER;
    return run([&] { in()->Init(fromBstr(*name), static_cast<host::ItemKind>(*kind)); });
  }
  STDMETHODIMP get_Name(BSTR * out) override {
    return run([&] { text(out, in()->Name()); });
  }
  STDMETHODIMP get_Kind(LONG * out) override {
    return value(out, [&] { return static_cast<LONG>(in()->Kind()); });
  }
};

QVR_SERVER(ItemServer, ::IDDItem, host::IDDItem) {
 public:
  using Server::Server;
  STDMETHODIMP get_ItemRef(::IDDItemRef * *out) override {
    return give(out, [&] { return in()->ItemRef(); });
  }
  STDMETHODIMP get_AsVariable(::IDDVariable * *out) override {
    return give(out, [&] { return in()->AsVariable(); });
  }
  STDMETHODIMP get_AsMethod(::IDDMethod * *out) override {
    return give(out, [&] { return in()->AsMethod(); });
  }
  STDMETHODIMP get_AsItemArray(::IDDItemArray * *out) override {
    return give(out, [&] { return in()->AsItemArray(); });
  }
  STDMETHODIMP get_AsCollection(::IDDCollection * *out) override {
    return give(out, [&] { return in()->AsCollection(); });
  }
};

QVR_SERVER(ItemListServer, ::IDDItemList, host::IDDItemList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDItem * item) override {
    return run([&] { in()->Add(portable<host::IDDItem>(item)); });
  }
  STDMETHODIMP get_Item(::IDDItemRef * ref, ::IDDItem * *out) override {
    return give(out, [&] { return in()->Item(portable<host::IDDItemRef>(ref)); });
  }
};

QVR_SERVER(ErrorLogServer, ::IDDErrorLog, host::IDDErrorLog) {
 public:
  using Server::Server;
  STDMETHODIMP LogError(BSTR t) override {
    return run([&] { in()->LogError(fromBstr(t)); });
  }
};

QVR_SERVER(ReferenceListServer, ::IDDReferenceList, host::IDDReferenceList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDItemRef * ref, LONG flag, LONG reserved) override {
    return run([&] { in()->Add(portable<host::IDDItemRef>(ref), flag, reserved); });
  }
};

QVR_SERVER(ClassFlagsServer, ::IDDClassFlags, host::IDDClassFlags) {
 public:
  using Server::Server;
  STDMETHODIMP put_Flag(LONG index, VARIANT_BOOL v) override {
    return run([&] { in()->Flag(index, fromBool(v)); });
  }
};

QVR_SERVER(EnumEntryServer, ::IDDEnumEntry, host::IDDEnumEntry) {
 public:
  using Server::Server;
  STDMETHODIMP put_Value(LONG v) override {
    return run([&] { in()->Value(v); });
  }
  STDMETHODIMP put_Description(BSTR t) override {
    return run([&] { in()->Description(fromBstr(t)); });
  }
  STDMETHODIMP get_Description(BSTR * out) override {
    return run([&] { text(out, in()->Description()); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
};

QVR_SERVER(OutputStatusServer, ::IDDOutputStatus, host::IDDOutputStatus) {
 public:
  using Server::Server;
  STDMETHODIMP put_OutputKind(LONG k) override {
    return run([&] { in()->OutputKind(k); });
  }
  STDMETHODIMP put_Flag(LONG index, VARIANT_BOOL v) override {
    return run([&] { in()->Flag(index, fromBool(v)); });
  }
};

QVR_SERVER(OutputClassServer, ::IDDOutputClass, host::IDDOutputClass) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDOutputStatus * s) override {
    return run([&] { in()->Add(portable<host::IDDOutputStatus>(s)); });
  }
};

QVR_SERVER(StatusClassServer, ::IDDStatusClass, host::IDDStatusClass) {
 public:
  using Server::Server;
  STDMETHODIMP put_Flag(LONG index, VARIANT_BOOL v) override {
    return run([&] { in()->Flag(index, fromBool(v)); });
  }
  STDMETHODIMP putref_OutputClass(::IDDOutputClass * o) override {
    return run([&] { in()->OutputClass(portable<host::IDDOutputClass>(o)); });
  }
};

QVR_SERVER(BitEnumEntryServer, ::IDDBitEnumEntry, host::IDDBitEnumEntry) {
 public:
  using Server::Server;
  STDMETHODIMP put_Value(LONG b) override {
    return run([&] { in()->Value(b); });
  }
  STDMETHODIMP put_Description(BSTR t) override {
    return run([&] { in()->Description(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
  STDMETHODIMP putref_ItemClass(::IDDItemRef * r) override {
    return run([&] { in()->ItemClass(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP putref_Actions(::IDDReferenceList * l) override {
    return run([&] { in()->Actions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP putref_StatusClass(::IDDStatusClass * s) override {
    return run([&] { in()->StatusClass(portable<host::IDDStatusClass>(s)); });
  }
};

QVR_SERVER(IndexValueListServer, ::IDDIndexValueList, host::IDDIndexValueList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(SHORT index) override {
    return run([&] { in()->Add(index); });
  }
};

QVR_SERVER(VariableTypeServer, ::IDDVariableType, host::IDDVariableType) {
 public:
  using Server::Server;
  STDMETHODIMP put_TypeCode(LONG v) override {
    return run([&] { in()->TypeCode(v); });
  }
  STDMETHODIMP put_Size(SHORT v) override {
    return run([&] { in()->Size(v); });
  }
  STDMETHODIMP put_ScalingFactor(double v) override {
    return run([&] { in()->ScalingFactor(v); });
  }
  STDMETHODIMP put_DisplayFormat(BSTR t) override {
    return run([&] { in()->DisplayFormat(fromBstr(t)); });
  }
  STDMETHODIMP put_EditFormat(BSTR t) override {
    return run([&] { in()->EditFormat(fromBstr(t)); });
  }
  STDMETHODIMP put_RangeOption(SHORT v) override {
    return run([&] { in()->RangeOption(v); });
  }
  STDMETHODIMP put_MinValue(LONG i, double v) override {
    return run([&] { in()->MinValue(i, v); });
  }
  STDMETHODIMP put_MaxValue(LONG i, double v) override {
    return run([&] { in()->MaxValue(i, v); });
  }
  STDMETHODIMP put_HighestEnumValue(LONG v) override {
    return run([&] { in()->HighestEnumValue(v); });
  }
  STDMETHODIMP putref_EnumEntry(LONG v, ::IDDEnumEntry * e) override {
    return run([&] { in()->EnumEntry(v, portable<host::IDDEnumEntry>(e)); });
  }
  STDMETHODIMP get_EnumEntry(LONG v, ::IDDEnumEntry * *out) override {
    return give(out, [&] { return in()->EnumEntry(v); });
  }
  STDMETHODIMP put_HighestBitValue(LONG b) override {
    return run([&] { in()->HighestBitValue(b); });
  }
  STDMETHODIMP putref_BitEnumEntry(LONG b, ::IDDBitEnumEntry * e) override {
    return run([&] { in()->BitEnumEntry(b, portable<host::IDDBitEnumEntry>(e)); });
  }
  STDMETHODIMP putref_IndexedArray(::IDDItemArray * a) override {
    return run([&] { in()->IndexedArray(portable<host::IDDItemArray>(a)); });
  }
  STDMETHODIMP putref_IndexValues(::IDDIndexValueList * l) override {
    return run([&] { in()->IndexValues(portable<host::IDDIndexValueList>(l)); });
  }
  STDMETHODIMP get_IndexValues(::IDDIndexValueList * *out) override {
    return give(out, [&] { return in()->IndexValues(); });
  }
};

// Base of the views of item kinds: the item reference and the item view
// every kind has.
template <class I, class P>
class ItemKindServer : public Server<I, P> {
 public:
  explicit ItemKindServer(Ptr<P> inner) : Server<I, P>(std::move(inner)) {}
  STDMETHODIMP putref_ItemRef(::IDDItemRef* r) override {
    return this->run([&] { this->in()->ItemRef(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP get_AsItem(::IDDItem** out) override {
    return this->give(out, [&] { return this->in()->AsItem(); });
  }
};

#define QVR_ITEM_SERVER(Name, I, P) class Name final : public ItemKindServer<I, P>

QVR_ITEM_SERVER(VariableServer, ::IDDVariable, host::IDDVariable) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP get_Value(VARIANT * out) override {
    if (!out) return E_POINTER;
    return run([&] { com::toVariant(in()->Value(), out); });
  }
  STDMETHODIMP put_Label(BSTR t) override {
    return run([&] { in()->Label(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
  STDMETHODIMP get_ClassFlags(::IDDClassFlags * *out) override {
    return give(out, [&] { return in()->ClassFlags(); });
  }
  STDMETHODIMP put_Handling(LONG i, VARIANT_BOOL v) override {
    return run([&] { in()->Handling(i, fromBool(v)); });
  }
  STDMETHODIMP get_Type(::IDDVariableType * *out) override {
    return give(out, [&] { return in()->Type(); });
  }
  STDMETHODIMP putref_Type(::IDDVariableType * t) override {
    return run([&] { in()->Type(portable<host::IDDVariableType>(t)); });
  }
  STDMETHODIMP put_ConstantUnit(BSTR t) override {
    return run([&] { in()->ConstantUnit(fromBstr(t)); });
  }
  STDMETHODIMP putref_PreEditActions(::IDDReferenceList * l) override {
    return run([&] { in()->PreEditActions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP putref_PostEditActions(::IDDReferenceList * l) override {
    return run([&] { in()->PostEditActions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP putref_PreReadActions(::IDDReferenceList * l) override {
    return run([&] { in()->PreReadActions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP putref_PostReadActions(::IDDReferenceList * l) override {
    return run([&] { in()->PostReadActions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP putref_PostWriteActions(::IDDReferenceList * l) override {
    return run([&] { in()->PostWriteActions(portable<host::IDDReferenceList>(l)); });
  }
  STDMETHODIMP put_Valid(VARIANT_BOOL v) override {
    return run([&] { in()->Valid(fromBool(v)); });
  }
  STDMETHODIMP get_Valid(VARIANT_BOOL * out) override {
    return value(out, [&] { return toVariantBool(in()->Valid()); });
  }
};

QVR_SERVER(ArrayElementServer, ::IDDArrayElement, host::IDDArrayElement) {
 public:
  using Server::Server;
  STDMETHODIMP put_Index(LONG i) override {
    return run([&] { in()->Index(i); });
  }
  STDMETHODIMP get_Index(LONG * out) override {
    return value(out, [&] { return static_cast<LONG>(in()->Index()); });
  }
  STDMETHODIMP putref_ItemRef(::IDDItemRef * r) override {
    return run([&] { in()->ItemRef(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP put_Description(BSTR t) override {
    return run([&] { in()->Description(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
};

QVR_SERVER(ArrayElementListServer, ::IDDArrayElementList, host::IDDArrayElementList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDArrayElement * e, LONG a, LONG b) override {
    return run([&] { in()->Add(portable<host::IDDArrayElement>(e), a, b); });
  }
  STDMETHODIMP get_Count(LONG * out) override {
    return value(out, [&] { return static_cast<LONG>(in()->Count()); });
  }
  STDMETHODIMP get_Item(LONG position, ::IDDArrayElement * *out) override {
    return give(out, [&] { return in()->Item(position); });
  }
};

QVR_ITEM_SERVER(ItemArrayServer, ::IDDItemArray, host::IDDItemArray) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP put_Label(BSTR t) override {
    return run([&] { in()->Label(fromBstr(t)); });
  }
  STDMETHODIMP putref_Elements(::IDDArrayElementList * l) override {
    return run([&] { in()->Elements(portable<host::IDDArrayElementList>(l)); });
  }
  STDMETHODIMP get_Elements(::IDDArrayElementList * *out) override {
    return give(out, [&] { return in()->Elements(); });
  }
};

QVR_SERVER(CollectionMemberServer, ::IDDCollectionMember, host::IDDCollectionMember) {
 public:
  using Server::Server;
  STDMETHODIMP put_Name(BSTR t) override {
    return run([&] { in()->Name(fromBstr(t)); });
  }
  STDMETHODIMP putref_ItemRef(::IDDItemRef * r) override {
    return run([&] { in()->ItemRef(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP put_Description(BSTR t) override {
    return run([&] { in()->Description(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
};

QVR_SERVER(CollectionMemberListServer, ::IDDCollectionMemberList, host::IDDCollectionMemberList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDCollectionMember * m) override {
    return run([&] { in()->Add(portable<host::IDDCollectionMember>(m)); });
  }
};

QVR_ITEM_SERVER(CollectionServer, ::IDDCollection, host::IDDCollection) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP put_Label(BSTR t) override {
    return run([&] { in()->Label(fromBstr(t)); });
  }
  STDMETHODIMP putref_Members(::IDDCollectionMemberList * l) override {
    return run([&] { in()->Members(portable<host::IDDCollectionMemberList>(l)); });
  }
  STDMETHODIMP get_Members(::IDDCollectionMemberList * *out) override {
    return give(out, [&] { return in()->Members(); });
  }
};

QVR_SERVER(MethodClassFlagsServer, ::IDDMethodClassFlags, host::IDDMethodClassFlags) {
 public:
  using Server::Server;
  STDMETHODIMP put_Flag(LONG index, VARIANT_BOOL v) override {
    return run([&] { in()->Flag(index, fromBool(v)); });
  }
};

QVR_ITEM_SERVER(MethodServer, ::IDDMethod, host::IDDMethod) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP put_Label(BSTR t) override {
    return run([&] { in()->Label(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
  STDMETHODIMP get_ClassFlags(::IDDMethodClassFlags * *out) override {
    return give(out, [&] { return in()->ClassFlags(); });
  }
  STDMETHODIMP put_Valid(VARIANT_BOOL v) override {
    return run([&] { in()->Valid(fromBool(v)); });
  }
  STDMETHODIMP get_Valid(VARIANT_BOOL * out) override {
    return value(out, [&] { return toVariantBool(in()->Valid()); });
  }
};

// ---- commands ----

QVR_SERVER(DataItemServer, ::IDDDataItem, host::IDDDataItem) {
 public:
  using Server::Server;
  STDMETHODIMP put_Mask(LONG m) override {
    return run([&] { in()->Mask(m); });
  }
  STDMETHODIMP put_IsIndex(VARIANT_BOOL v) override {
    return run([&] { in()->IsIndex(fromBool(v)); });
  }
  STDMETHODIMP put_IsInfo(VARIANT_BOOL v) override {
    return run([&] { in()->IsInfo(fromBool(v)); });
  }
  STDMETHODIMP put_Kind(LONG k) override {
    return run([&] { in()->Kind(k); });
  }
  STDMETHODIMP put_Constant(SHORT v) override {
    return run([&] { in()->Constant(v); });
  }
  STDMETHODIMP putref_ItemRef(::IDDItemRef * r) override {
    return run([&] { in()->ItemRef(portable<host::IDDItemRef>(r)); });
  }
};

QVR_SERVER(DataItemListServer, ::IDDDataItemList, host::IDDDataItemList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDDataItem * item, LONG before, LONG after) override {
    return run([&] { in()->Add(portable<host::IDDDataItem>(item), before, after); });
  }
};

QVR_SERVER(TransactionServer, ::IDDTransaction, host::IDDTransaction) {
 public:
  using Server::Server;
  STDMETHODIMP put_Number(LONG n) override {
    return run([&] { in()->Number(n); });
  }
  STDMETHODIMP get_Request(::IDDDataItemList * *out) override {
    return give(out, [&] { return in()->Request(); });
  }
  STDMETHODIMP putref_Request(::IDDDataItemList * l) override {
    return run([&] { in()->Request(portable<host::IDDDataItemList>(l)); });
  }
  STDMETHODIMP get_Reply(::IDDDataItemList * *out) override {
    return give(out, [&] { return in()->Reply(); });
  }
  STDMETHODIMP putref_Reply(::IDDDataItemList * l) override {
    return run([&] { in()->Reply(portable<host::IDDDataItemList>(l)); });
  }
};

QVR_SERVER(TransactionListServer, ::IDDTransactionList, host::IDDTransactionList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDTransaction * t) override {
    return run([&] { in()->Add(portable<host::IDDTransaction>(t)); });
  }
};

QVR_SERVER(ResponseCodeServer, ::IDDResponseCode, host::IDDResponseCode) {
 public:
  using Server::Server;
  STDMETHODIMP put_Code(LONG c) override {
    return run([&] { in()->Code(c); });
  }
  STDMETHODIMP put_Description(BSTR t) override {
    return run([&] { in()->Description(fromBstr(t)); });
  }
  STDMETHODIMP put_Help(BSTR t) override {
    return run([&] { in()->Help(fromBstr(t)); });
  }
  STDMETHODIMP put_Type(LONG t) override {
    return run([&] { in()->Type(t); });
  }
};

QVR_SERVER(ResponseCodeListServer, ::IDDResponseCodeList, host::IDDResponseCodeList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDResponseCode * c) override {
    return run([&] { in()->Add(portable<host::IDDResponseCode>(c)); });
  }
};

QVR_ITEM_SERVER(CommandServer, ::IDDCommand, host::IDDCommand) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP put_Number(LONG n) override {
    return run([&] { in()->Number(n); });
  }
  STDMETHODIMP get_Transactions(::IDDTransactionList * *out) override {
    return give(out, [&] { return in()->Transactions(); });
  }
  STDMETHODIMP get_ResponseCodes(::IDDResponseCodeList * *out) override {
    return give(out, [&] { return in()->ResponseCodes(); });
  }
  STDMETHODIMP putref_ResponseCodes(::IDDResponseCodeList * l) override {
    return run([&] { in()->ResponseCodes(portable<host::IDDResponseCodeList>(l)); });
  }
  STDMETHODIMP put_Operation(LONG o) override {
    return run([&] { in()->Operation(o); });
  }
};

// ---- menus ----

QVR_SERVER(MenuItemServer, ::IDDMenuItem, host::IDDMenuItem) {
 public:
  using Server::Server;
  STDMETHODIMP putref_ItemRef(::IDDItemRef * r) override {
    return run([&] { in()->ItemRef(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP put_Qualifier(LONG code, VARIANT_BOOL v) override {
    return run([&] { in()->Qualifier(code, fromBool(v)); });
  }
};

QVR_SERVER(MenuItemListServer, ::IDDMenuItemList, host::IDDMenuItemList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDMenuItem * item, LONG before, LONG after) override {
    return run([&] { in()->Add(portable<host::IDDMenuItem>(item), before, after); });
  }
};

QVR_ITEM_SERVER(MenuServer, ::IDDMenu, host::IDDMenu) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP get_Items(::IDDMenuItemList * *out) override {
    return give(out, [&] { return in()->Items(); });
  }
  STDMETHODIMP putref_Items(::IDDMenuItemList * l) override {
    return run([&] { in()->Items(portable<host::IDDMenuItemList>(l)); });
  }
  STDMETHODIMP put_Label(BSTR t) override {
    return run([&] { in()->Label(fromBstr(t)); });
  }
};

// ---- relations ----

QVR_SERVER(RelationItemListServer, ::IDDRelationItemList, host::IDDRelationItemList) {
 public:
  using Server::Server;
  STDMETHODIMP Add(::IDDItemRef * r) override {
    return run([&] { in()->Add(portable<host::IDDItemRef>(r)); });
  }
};

QVR_ITEM_SERVER(RefreshRelationServer, ::IDDRefreshRelation, host::IDDRefreshRelation) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP putref_RefreshedItems(::IDDRelationItemList * l) override {
    return run([&] { in()->RefreshedItems(portable<host::IDDRelationItemList>(l)); });
  }
  STDMETHODIMP get_RefreshedItems(::IDDRelationItemList * *out) override {
    return give(out, [&] { return in()->RefreshedItems(); });
  }
  STDMETHODIMP putref_TriggerItems(::IDDRelationItemList * l) override {
    return run([&] { in()->TriggerItems(portable<host::IDDRelationItemList>(l)); });
  }
  STDMETHODIMP get_TriggerItems(::IDDRelationItemList * *out) override {
    return give(out, [&] { return in()->TriggerItems(); });
  }
};

QVR_ITEM_SERVER(UnitRelationServer, ::IDDUnitRelation, host::IDDUnitRelation) {
 public:
  using ItemKindServer::ItemKindServer;
  STDMETHODIMP putref_UnitVariable(::IDDItemRef * r) override {
    return run([&] { in()->UnitVariable(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP putref_UnitItems(::IDDRelationItemList * l) override {
    return run([&] { in()->UnitItems(portable<host::IDDRelationItemList>(l)); });
  }
  STDMETHODIMP get_UnitItems(::IDDRelationItemList * *out) override {
    return give(out, [&] { return in()->UnitItems(); });
  }
};

QVR_SERVER(EditDisplayServer, ::IDDEditDisplay, host::IDDEditDisplay) {
 public:
  using Server::Server;
};

QVR_SERVER(WriteAsOneServer, ::IDDWriteAsOne, host::IDDWriteAsOne) {
 public:
  using Server::Server;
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
// no elements here) or a list of our COM objects (abort methods).
class ObjectCollectionServer final : public Server<::IDDObjectCollection, host::IDDObjectCollection> {
 public:
  using Server::Server;
  explicit ObjectCollectionServer(std::vector<ComPtr<IDispatch>> items) : Server(nullptr), items_(std::move(items)) {}
  STDMETHODIMP get_Count(LONG* out) override {
    return value(out, [&] { return in() ? static_cast<LONG>(in()->Count()) : static_cast<LONG>(items_.size()); });
  }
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

QVR_SERVER(ByteBufferServer, ::IDDByteBuffer, host::IDDByteBuffer) {
 public:
  using Server::Server;
  STDMETHODIMP put_Size(LONG size) override {
    return run([&] { in()->Size(size); });
  }
  STDMETHODIMP get_ByteAt(LONG index, BYTE * out) override {
    return value(out, [&] { return static_cast<BYTE>(in()->ByteAt(index)); });
  }
};

QVR_SERVER(KernelServer, ::IKernel, host::IKernel) {
 public:
  using Server::Server;
  STDMETHODIMP GetVariable(::IDDItemRef * r, ::IDDVariable * *out) override {
    return give(out, [&] { return in()->GetVariable(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP GetItemArray(::IDDItemRef * r, ::IDDItemArray * *out) override {
    return give(out, [&] { return in()->GetItemArray(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP GetCollection(::IDDItemRef * r, ::IDDCollection * *out) override {
    return give(out, [&] { return in()->GetCollection(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP GetMethod(::IDDItemRef * r, ::IDDMethod * *out) override {
    return give(out, [&] { return in()->GetMethod(portable<host::IDDItemRef>(r)); });
  }
  STDMETHODIMP GetArrayElement(::IDDItemArray * a, LONG index, ::IDDItem * *out) override {
    return give(out, [&] { return in()->GetArrayElement(portable<host::IDDItemArray>(a), index); });
  }
  STDMETHODIMP GetCollectionMember(::IDDCollection * c, BSTR member, ::IDDItem * *out) override {
    return give(out, [&] { return in()->GetCollectionMember(portable<host::IDDCollection>(c), fromBstr(member)); });
  }
};

// The method context also answers IDDMethodContextEx (no members).
class MethodContextServer final : public Server<::IDDMethodContext, host::IDDMethodContext>,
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

  STDMETHODIMP IntValue(BSTR n, SHORT* out) override {
    return value(out, [&] { return in()->IntValue(fromBstr(n)); });
  }
  STDMETHODIMP LongValue(BSTR n, LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->LongValue(fromBstr(n))); });
  }
  STDMETHODIMP FloatValue(BSTR n, double* out) override {
    return value(out, [&] { return in()->FloatValue(fromBstr(n)); });
  }
  STDMETHODIMP AssignInt(BSTR n, SHORT v, VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->AssignInt(fromBstr(n), v)); });
  }
  STDMETHODIMP AssignLong(BSTR n, LONG v, VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->AssignLong(fromBstr(n), v)); });
  }
  STDMETHODIMP AssignFloat(BSTR n, double v, VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->AssignFloat(fromBstr(n), v)); });
  }
  STDMETHODIMP AssignVariable(BSTR d, BSTR s, VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->AssignVariable(fromBstr(d), fromBstr(s))); });
  }
  STDMETHODIMP SaveValues(LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->SaveValues()); });
  }
  STDMETHODIMP SendCommandTrans(LONG c, LONG t, LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->SendCommandTrans(c, t)); });
  }
  STDMETHODIMP SendCommand(LONG c, LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->SendCommand(c)); });
  }
  STDMETHODIMP SendWithStatus(LONG c, ::IDDByteBuffer* b, LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->SendWithStatus(c, portable<host::IDDByteBuffer>(b))); });
  }
  STDMETHODIMP DisplayResponseStatus(LONG c, LONG code) override {
    return run([&] { in()->DisplayResponseStatus(c, code); });
  }
  STDMETHODIMP SetPromptList(::IDDObjectCollection** list) override {
    if (!list) return E_POINTER;
    return run([&] { in()->SetPromptList(portable<host::IDDObjectCollection>(*list)); });
  }
  STDMETHODIMP Acknowledge(BSTR prompt, LONG reserved, LONG* out) override {
    return value(out, [&] { return static_cast<LONG>(in()->Acknowledge(fromBstr(prompt), reserved)); });
  }
  STDMETHODIMP AddAbortMethod(BSTR m, VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->AddAbortMethod(fromBstr(m))); });
  }
  STDMETHODIMP get_IsAborted(VARIANT_BOOL* out) override {
    return value(out, [&] { return toVariantBool(in()->IsAborted()); });
  }
  STDMETHODIMP get_AbortMethods(::IDDObjectCollection** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return run([&] {
      std::vector<ComPtr<IDispatch>> items;
      for (const auto& ref : in()->AbortMethods()) {
        ComPtr<::IDDItemRef> r = serve(ref);
        items.push_back(ComPtr<IDispatch>(r.get()));
      }
      *out = new ObjectCollectionServer(std::move(items));
    });
  }
  STDMETHODIMP SetCommStatusHandling(LONG m, LONG a) override {
    return run([&] { in()->SetCommStatusHandling(m, a); });
  }
  STDMETHODIMP SetDeviceStatusHandling(LONG m, LONG a) override {
    return run([&] { in()->SetDeviceStatusHandling(m, a); });
  }
  STDMETHODIMP SetExtendedStatusHandling(LONG m, LONG a) override {
    return run([&] { in()->SetExtendedStatusHandling(m, a); });
  }
  STDMETHODIMP SetNoDeviceHandling(LONG a) override {
    return run([&] { in()->SetNoDeviceHandling(a); });
  }
  STDMETHODIMP SetCommErrorHandling(LONG a) override {
    return run([&] { in()->SetCommErrorHandling(a); });
  }
  STDMETHODIMP SetResponseCodeHandling(LONG a) override {
    return run([&] { in()->SetResponseCodeHandling(a); });
  }

 protected:
  void* extraInterface(REFIID riid) override {
    return riid == IID_IDDMethodContextEx ? static_cast<::IDDMethodContextEx*>(this) : nullptr;
  }
};

QVR_SERVER(ComponentModelServer, ::IComponentModel, host::IComponentModel) {
 public:
  using Server::Server;
  STDMETHODIMP get_Items(::IDDItemList * *out) override {
    return give(out, [&] { return in()->Items(); });
  }
  STDMETHODIMP get_ErrorLog(::IDDErrorLog * *out) override {
    return give(out, [&] { return in()->ErrorLog(); });
  }
  STDMETHODIMP GetMethodContext(::IDDItem * obj, BSTR name, ::IDDMethodContext * *out) override {
    return give(out, [&] { return in()->GetMethodContext(portable<host::IDDItem>(obj), fromBstr(name)); });
  }
};

#undef QVR_ITEM_SERVER
#undef QVR_SERVER

template <class S, class I, class P>
ComPtr<I> view(const Ptr<P>& p) {
  return p ? ComPtr<I>::adopt(new S(p)) : ComPtr<I>();
}

}  // namespace

ComPtr<::IDDItemRef> serve(const Ptr<host::IDDItemRef>& p) { return view<ItemRefServer, ::IDDItemRef>(p); }
ComPtr<::IDDItem> serve(const Ptr<host::IDDItem>& p) { return view<ItemServer, ::IDDItem>(p); }
ComPtr<::IDDItemList> serve(const Ptr<host::IDDItemList>& p) { return view<ItemListServer, ::IDDItemList>(p); }
ComPtr<::IDDErrorLog> serve(const Ptr<host::IDDErrorLog>& p) { return view<ErrorLogServer, ::IDDErrorLog>(p); }
ComPtr<::IDDReferenceList> serve(const Ptr<host::IDDReferenceList>& p) {
  return view<ReferenceListServer, ::IDDReferenceList>(p);
}
ComPtr<::IDDClassFlags> serve(const Ptr<host::IDDClassFlags>& p) { return view<ClassFlagsServer, ::IDDClassFlags>(p); }
ComPtr<::IDDEnumEntry> serve(const Ptr<host::IDDEnumEntry>& p) { return view<EnumEntryServer, ::IDDEnumEntry>(p); }
ComPtr<::IDDOutputStatus> serve(const Ptr<host::IDDOutputStatus>& p) {
  return view<OutputStatusServer, ::IDDOutputStatus>(p);
}
ComPtr<::IDDOutputClass> serve(const Ptr<host::IDDOutputClass>& p) {
  return view<OutputClassServer, ::IDDOutputClass>(p);
}
ComPtr<::IDDStatusClass> serve(const Ptr<host::IDDStatusClass>& p) {
  return view<StatusClassServer, ::IDDStatusClass>(p);
}
ComPtr<::IDDBitEnumEntry> serve(const Ptr<host::IDDBitEnumEntry>& p) {
  return view<BitEnumEntryServer, ::IDDBitEnumEntry>(p);
}
ComPtr<::IDDIndexValueList> serve(const Ptr<host::IDDIndexValueList>& p) {
  return view<IndexValueListServer, ::IDDIndexValueList>(p);
}
ComPtr<::IDDVariableType> serve(const Ptr<host::IDDVariableType>& p) {
  return view<VariableTypeServer, ::IDDVariableType>(p);
}
ComPtr<::IDDVariable> serve(const Ptr<host::IDDVariable>& p) { return view<VariableServer, ::IDDVariable>(p); }
ComPtr<::IDDArrayElement> serve(const Ptr<host::IDDArrayElement>& p) {
  return view<ArrayElementServer, ::IDDArrayElement>(p);
}
ComPtr<::IDDArrayElementList> serve(const Ptr<host::IDDArrayElementList>& p) {
  return view<ArrayElementListServer, ::IDDArrayElementList>(p);
}
ComPtr<::IDDItemArray> serve(const Ptr<host::IDDItemArray>& p) { return view<ItemArrayServer, ::IDDItemArray>(p); }
ComPtr<::IDDCollectionMember> serve(const Ptr<host::IDDCollectionMember>& p) {
  return view<CollectionMemberServer, ::IDDCollectionMember>(p);
}
ComPtr<::IDDCollectionMemberList> serve(const Ptr<host::IDDCollectionMemberList>& p) {
  return view<CollectionMemberListServer, ::IDDCollectionMemberList>(p);
}
ComPtr<::IDDCollection> serve(const Ptr<host::IDDCollection>& p) { return view<CollectionServer, ::IDDCollection>(p); }
ComPtr<::IDDDataItem> serve(const Ptr<host::IDDDataItem>& p) { return view<DataItemServer, ::IDDDataItem>(p); }
ComPtr<::IDDDataItemList> serve(const Ptr<host::IDDDataItemList>& p) {
  return view<DataItemListServer, ::IDDDataItemList>(p);
}
ComPtr<::IDDTransaction> serve(const Ptr<host::IDDTransaction>& p) {
  return view<TransactionServer, ::IDDTransaction>(p);
}
ComPtr<::IDDTransactionList> serve(const Ptr<host::IDDTransactionList>& p) {
  return view<TransactionListServer, ::IDDTransactionList>(p);
}
ComPtr<::IDDResponseCode> serve(const Ptr<host::IDDResponseCode>& p) {
  return view<ResponseCodeServer, ::IDDResponseCode>(p);
}
ComPtr<::IDDResponseCodeList> serve(const Ptr<host::IDDResponseCodeList>& p) {
  return view<ResponseCodeListServer, ::IDDResponseCodeList>(p);
}
ComPtr<::IDDCommand> serve(const Ptr<host::IDDCommand>& p) { return view<CommandServer, ::IDDCommand>(p); }
ComPtr<::IDDMenuItem> serve(const Ptr<host::IDDMenuItem>& p) { return view<MenuItemServer, ::IDDMenuItem>(p); }
ComPtr<::IDDMenuItemList> serve(const Ptr<host::IDDMenuItemList>& p) {
  return view<MenuItemListServer, ::IDDMenuItemList>(p);
}
ComPtr<::IDDMenu> serve(const Ptr<host::IDDMenu>& p) { return view<MenuServer, ::IDDMenu>(p); }
ComPtr<::IDDMethod> serve(const Ptr<host::IDDMethod>& p) { return view<MethodServer, ::IDDMethod>(p); }
ComPtr<::IDDMethodClassFlags> serve(const Ptr<host::IDDMethodClassFlags>& p) {
  return view<MethodClassFlagsServer, ::IDDMethodClassFlags>(p);
}
ComPtr<::IDDRelationItemList> serve(const Ptr<host::IDDRelationItemList>& p) {
  return view<RelationItemListServer, ::IDDRelationItemList>(p);
}
ComPtr<::IDDRefreshRelation> serve(const Ptr<host::IDDRefreshRelation>& p) {
  return view<RefreshRelationServer, ::IDDRefreshRelation>(p);
}
ComPtr<::IDDUnitRelation> serve(const Ptr<host::IDDUnitRelation>& p) {
  return view<UnitRelationServer, ::IDDUnitRelation>(p);
}
ComPtr<::IDDEditDisplay> serve(const Ptr<host::IDDEditDisplay>& p) {
  return view<EditDisplayServer, ::IDDEditDisplay>(p);
}
ComPtr<::IDDWriteAsOne> serve(const Ptr<host::IDDWriteAsOne>& p) { return view<WriteAsOneServer, ::IDDWriteAsOne>(p); }
ComPtr<::IDDObjectCollection> serve(const Ptr<host::IDDObjectCollection>& p) {
  return view<ObjectCollectionServer, ::IDDObjectCollection>(p);
}
ComPtr<::IDDByteBuffer> serve(const Ptr<host::IDDByteBuffer>& p) { return view<ByteBufferServer, ::IDDByteBuffer>(p); }
ComPtr<::IKernel> serve(const Ptr<host::IKernel>& p) { return view<KernelServer, ::IKernel>(p); }
ComPtr<::IComponentModel> serve(const Ptr<host::IComponentModel>& p) {
  return view<ComponentModelServer, ::IComponentModel>(p);
}
ComPtr<::IDDMethodContext> serve(const Ptr<host::IDDMethodContext>& p) {
  return view<MethodContextServer, ::IDDMethodContext>(p);
}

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
    {&CLSID_DDItemRef, &makeWith<&host::IHostObjectFactory::NewItemRef>},
    {&CLSID_DDVariable, &makeWith<&host::IHostObjectFactory::NewVariable>},
    {&CLSID_DDCommand, &makeWith<&host::IHostObjectFactory::NewCommand>},
    {&CLSID_DDMenu, &makeWith<&host::IHostObjectFactory::NewMenu>},
    {&CLSID_DDMethod, &makeWith<&host::IHostObjectFactory::NewMethod>},
    {&CLSID_DDRefreshRelation, &makeWith<&host::IHostObjectFactory::NewRefreshRelation>},
    {&CLSID_DDUnitRelation, &makeWith<&host::IHostObjectFactory::NewUnitRelation>},
    {&CLSID_DDItemArray, &makeWith<&host::IHostObjectFactory::NewItemArray>},
    {&CLSID_DDCollection, &makeWith<&host::IHostObjectFactory::NewCollection>},
    {&CLSID_DDVariableType, &makeWith<&host::IHostObjectFactory::NewVariableType>},
    {&CLSID_DDEnumEntry, &makeWith<&host::IHostObjectFactory::NewEnumEntry>},
    {&CLSID_DDBitEnumEntry, &makeWith<&host::IHostObjectFactory::NewBitEnumEntry>},
    {&CLSID_DDStatusClass, &makeWith<&host::IHostObjectFactory::NewStatusClass>},
    {&CLSID_DDOutputClass, &makeWith<&host::IHostObjectFactory::NewOutputClass>},
    {&CLSID_DDOutputStatus, &makeWith<&host::IHostObjectFactory::NewOutputStatus>},
    {&CLSID_DDReferenceList, &makeWith<&host::IHostObjectFactory::NewReferenceList>},
    {&CLSID_DDIndexValueList, &makeWith<&host::IHostObjectFactory::NewIndexValueList>},
    {&CLSID_DDArrayElementList, &makeWith<&host::IHostObjectFactory::NewArrayElementList>},
    {&CLSID_DDArrayElement, &makeWith<&host::IHostObjectFactory::NewArrayElement>},
    {&CLSID_DDCollectionMemberList, &makeWith<&host::IHostObjectFactory::NewCollectionMemberList>},
    {&CLSID_DDCollectionMember, &makeWith<&host::IHostObjectFactory::NewCollectionMember>},
    {&CLSID_DDObjectCollection, &makeWith<&host::IHostObjectFactory::NewObjectCollection>},
    {&CLSID_DDByteBuffer, &makeWith<&host::IHostObjectFactory::NewByteBuffer>},
    {&CLSID_DDTransaction, &makeWith<&host::IHostObjectFactory::NewTransaction>},
    {&CLSID_DDDataItemList, &makeWith<&host::IHostObjectFactory::NewDataItemList>},
    {&CLSID_DDDataItem, &makeWith<&host::IHostObjectFactory::NewDataItem>},
    {&CLSID_DDResponseCodeList, &makeWith<&host::IHostObjectFactory::NewResponseCodeList>},
    {&CLSID_DDResponseCode, &makeWith<&host::IHostObjectFactory::NewResponseCode>},
    {&CLSID_DDRelationItemList, &makeWith<&host::IHostObjectFactory::NewRelationItemList>},
    {&CLSID_DDMenuItemList, &makeWith<&host::IHostObjectFactory::NewMenuItemList>},
    {&CLSID_DDMenuItem, &makeWith<&host::IHostObjectFactory::NewMenuItem>},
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
