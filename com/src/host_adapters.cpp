#include "com/src/host_adapters.hpp"

#include <cstdio>

#include "com/common/text.hpp"

namespace qvr::com {

namespace {

using host::Ptr;
using qvr::com::wrap;

// Adapters not handed out through the header.
Ptr<host::IDDItemList> wrap(::IDDItemList* p);
Ptr<host::IDDErrorLog> wrap(::IDDErrorLog* p);
Ptr<host::IDDClassFlags> wrap(::IDDClassFlags* p);
Ptr<host::IDDEnumEntry> wrap(::IDDEnumEntry* p);
Ptr<host::IDDOutputStatus> wrap(::IDDOutputStatus* p);
Ptr<host::IDDOutputClass> wrap(::IDDOutputClass* p);
Ptr<host::IDDStatusClass> wrap(::IDDStatusClass* p);
Ptr<host::IDDBitEnumEntry> wrap(::IDDBitEnumEntry* p);
Ptr<host::IDDVariableType> wrap(::IDDVariableType* p);
Ptr<host::IDDIndexValueList> wrap(::IDDIndexValueList* p);
Ptr<host::IDDArrayElement> wrap(::IDDArrayElement* p);
Ptr<host::IDDArrayElementList> wrap(::IDDArrayElementList* p);
Ptr<host::IDDCollectionMember> wrap(::IDDCollectionMember* p);
Ptr<host::IDDCollectionMemberList> wrap(::IDDCollectionMemberList* p);
Ptr<host::IDDByteBuffer> wrap(::IDDByteBuffer* p);
Ptr<host::IDDMethodContext> wrap(::IDDMethodContext* p);
Ptr<host::IDDDataItem> wrap(::IDDDataItem* p);
Ptr<host::IDDDataItemList> wrap(::IDDDataItemList* p);
Ptr<host::IDDTransaction> wrap(::IDDTransaction* p);
Ptr<host::IDDTransactionList> wrap(::IDDTransactionList* p);
Ptr<host::IDDResponseCode> wrap(::IDDResponseCode* p);
Ptr<host::IDDResponseCodeList> wrap(::IDDResponseCodeList* p);
Ptr<host::IDDMenuItem> wrap(::IDDMenuItem* p);
Ptr<host::IDDMenuItemList> wrap(::IDDMenuItemList* p);
Ptr<host::IDDRelationItemList> wrap(::IDDRelationItemList* p);
Ptr<host::IDDMethodClassFlags> wrap(::IDDMethodClassFlags* p);

// Calls a COM getter with an interface out parameter and wraps the result.
template <class R, class I, class F>
auto fetch(I* self, F f) {
  R* raw = nullptr;
  const HRESULT hr = f(&raw);
  ComPtr<R> owned = ComPtr<R>::adopt(raw);
  check(hr, self);
  return wrap(owned.get());
}

// Checks a call with a boolean out parameter and reads it. The value goes
// by reference: it must be read after the call, and the order in which
// arguments are evaluated is unspecified.
template <class I>
bool fetchBool(I* self, HRESULT hr, const VARIANT_BOOL& value) {
  check(hr, self);
  return fromVariantBool(value);
}

class ItemRefAdapter final : public host::IDDItemRef, public Held<::IDDItemRef> {
 public:
  using Held::Held;
  void Init(const std::string& name, host::ItemKind kind) override {
    Bstr n(name);
    LONG k = static_cast<LONG>(kind);
    call(p_->Init(n.ref(), &k));
  }
  std::string Name() override {
    Bstr n;
    call(p_->get_Name(n.out()));
    return fromBstr(n);
  }
  host::ItemKind Kind() override {
    LONG k = 0;
    call(p_->get_Kind(&k));
    return static_cast<host::ItemKind>(k);
  }
};

class ItemAdapter final : public host::IDDItem, public Held<::IDDItem> {
 public:
  using Held::Held;
  Ptr<host::IDDItemRef> ItemRef() override {
    return fetch<::IDDItemRef>(com(), [&](::IDDItemRef** o) { return p_->get_ItemRef(o); });
  }
  Ptr<host::IDDVariable> AsVariable() override {
    return fetch<::IDDVariable>(com(), [&](::IDDVariable** o) { return p_->get_AsVariable(o); });
  }
  Ptr<host::IDDMethod> AsMethod() override {
    return fetch<::IDDMethod>(com(), [&](::IDDMethod** o) { return p_->get_AsMethod(o); });
  }
  Ptr<host::IDDItemArray> AsItemArray() override {
    return fetch<::IDDItemArray>(com(), [&](::IDDItemArray** o) { return p_->get_AsItemArray(o); });
  }
  Ptr<host::IDDCollection> AsCollection() override {
    return fetch<::IDDCollection>(com(), [&](::IDDCollection** o) { return p_->get_AsCollection(o); });
  }
};

class ItemListAdapter final : public host::IDDItemList, public Held<::IDDItemList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDItem>& item) override { call(p_->Add(unwrap<::IDDItem>(item))); }
  Ptr<host::IDDItem> Item(const Ptr<host::IDDItemRef>& ref) override {
    return fetch<::IDDItem>(com(), [&](::IDDItem** o) { return p_->get_Item(unwrap<::IDDItemRef>(ref), o); });
  }
};

class ErrorLogAdapter final : public host::IDDErrorLog, public Held<::IDDErrorLog> {
 public:
  using Held::Held;
  void LogError(const std::string& text) override { call(p_->LogError(Bstr(text))); }
};

class ReferenceListAdapter final : public host::IDDReferenceList, public Held<::IDDReferenceList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDItemRef>& ref, std::int32_t flag, std::int32_t reserved) override {
    call(p_->Add(unwrap<::IDDItemRef>(ref), flag, reserved));
  }
};

class ClassFlagsAdapter final : public host::IDDClassFlags, public Held<::IDDClassFlags> {
 public:
  using Held::Held;
  void Flag(std::int32_t index, bool value) override { call(p_->put_Flag(index, toVariantBool(value))); }
};

class EnumEntryAdapter final : public host::IDDEnumEntry, public Held<::IDDEnumEntry> {
 public:
  using Held::Held;
  void Value(std::int32_t value) override { call(p_->put_Value(value)); }
  void Description(const std::string& text) override { call(p_->put_Description(Bstr(text))); }
  std::string Description() override {
    Bstr text;
    call(p_->get_Description(text.out()));
    return fromBstr(text);
  }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
};

class OutputStatusAdapter final : public host::IDDOutputStatus, public Held<::IDDOutputStatus> {
 public:
  using Held::Held;
  void OutputKind(std::int32_t kind) override { call(p_->put_OutputKind(kind)); }
  void Flag(std::int32_t index, bool value) override { call(p_->put_Flag(index, toVariantBool(value))); }
};

class OutputClassAdapter final : public host::IDDOutputClass, public Held<::IDDOutputClass> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDOutputStatus>& status) override { call(p_->Add(unwrap<::IDDOutputStatus>(status))); }
};

class StatusClassAdapter final : public host::IDDStatusClass, public Held<::IDDStatusClass> {
 public:
  using Held::Held;
  void Flag(std::int32_t index, bool value) override { call(p_->put_Flag(index, toVariantBool(value))); }
  void OutputClass(const Ptr<host::IDDOutputClass>& outputs) override {
    call(p_->putref_OutputClass(unwrap<::IDDOutputClass>(outputs)));
  }
};

class BitEnumEntryAdapter final : public host::IDDBitEnumEntry, public Held<::IDDBitEnumEntry> {
 public:
  using Held::Held;
  void Value(std::int32_t bit) override { call(p_->put_Value(bit)); }
  void Description(const std::string& text) override { call(p_->put_Description(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
  void ItemClass(const Ptr<host::IDDItemRef>& ref) override { call(p_->putref_ItemClass(unwrap<::IDDItemRef>(ref))); }
  void Actions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_Actions(unwrap<::IDDReferenceList>(list)));
  }
  void StatusClass(const Ptr<host::IDDStatusClass>& status) override {
    call(p_->putref_StatusClass(unwrap<::IDDStatusClass>(status)));
  }
};

class IndexValueListAdapter final : public host::IDDIndexValueList, public Held<::IDDIndexValueList> {
 public:
  using Held::Held;
  void Add(std::int16_t index) override { call(p_->Add(index)); }
};

class VariableTypeAdapter final : public host::IDDVariableType, public Held<::IDDVariableType> {
 public:
  using Held::Held;
  void TypeCode(std::int32_t code) override { call(p_->put_TypeCode(code)); }
  void Size(std::int16_t size) override { call(p_->put_Size(size)); }
  void ScalingFactor(double factor) override { call(p_->put_ScalingFactor(factor)); }
  void DisplayFormat(const std::string& format) override { call(p_->put_DisplayFormat(Bstr(format))); }
  void EditFormat(const std::string& format) override { call(p_->put_EditFormat(Bstr(format))); }
  void RangeOption(std::int16_t option) override { call(p_->put_RangeOption(option)); }
  void MinValue(std::int32_t index, double value) override { call(p_->put_MinValue(index, value)); }
  void MaxValue(std::int32_t index, double value) override { call(p_->put_MaxValue(index, value)); }
  void HighestEnumValue(std::int32_t value) override { call(p_->put_HighestEnumValue(value)); }
  void EnumEntry(std::int32_t value, const Ptr<host::IDDEnumEntry>& entry) override {
    call(p_->putref_EnumEntry(value, unwrap<::IDDEnumEntry>(entry)));
  }
  Ptr<host::IDDEnumEntry> EnumEntry(std::int32_t value) override;
  void HighestBitValue(std::int32_t bit) override { call(p_->put_HighestBitValue(bit)); }
  void BitEnumEntry(std::int32_t bit, const Ptr<host::IDDBitEnumEntry>& entry) override {
    call(p_->putref_BitEnumEntry(bit, unwrap<::IDDBitEnumEntry>(entry)));
  }
  void IndexedArray(const Ptr<host::IDDItemArray>& array) override {
    call(p_->putref_IndexedArray(unwrap<::IDDItemArray>(array)));
  }
  void IndexValues(const Ptr<host::IDDIndexValueList>& list) override {
    call(p_->putref_IndexValues(unwrap<::IDDIndexValueList>(list)));
  }
  Ptr<host::IDDIndexValueList> IndexValues() override;
};

// Base of the adapters of item kinds: the item reference and the item view
// every kind has.
template <class P, class I>
class ItemKindAdapter : public P, public Held<I> {
 public:
  explicit ItemKindAdapter(I* p) : Held<I>(p) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override {
    this->call(this->p_->putref_ItemRef(unwrap<::IDDItemRef>(ref)));
  }
  Ptr<host::IDDItem> AsItem() override {
    return fetch<::IDDItem>(this->com(), [&](::IDDItem** o) { return this->p_->get_AsItem(o); });
  }
};

class VariableAdapter final : public ItemKindAdapter<host::IDDVariable, ::IDDVariable> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  host::Value Value() override {
    Variant v;
    call(p_->get_Value(v.get()));
    return fromVariant(*v.get());
  }
  void Label(const std::string& text) override { call(p_->put_Label(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
  Ptr<host::IDDClassFlags> ClassFlags() override;
  void Handling(std::int32_t index, bool value) override { call(p_->put_Handling(index, toVariantBool(value))); }
  Ptr<host::IDDVariableType> Type() override;
  void Type(const Ptr<host::IDDVariableType>& type) override { call(p_->putref_Type(unwrap<::IDDVariableType>(type))); }
  void ConstantUnit(const std::string& text) override { call(p_->put_ConstantUnit(Bstr(text))); }
  void PreEditActions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_PreEditActions(unwrap<::IDDReferenceList>(list)));
  }
  void PostEditActions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_PostEditActions(unwrap<::IDDReferenceList>(list)));
  }
  void PreReadActions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_PreReadActions(unwrap<::IDDReferenceList>(list)));
  }
  void PostReadActions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_PostReadActions(unwrap<::IDDReferenceList>(list)));
  }
  void PostWriteActions(const Ptr<host::IDDReferenceList>& list) override {
    call(p_->putref_PostWriteActions(unwrap<::IDDReferenceList>(list)));
  }
  void Valid(bool valid) override { call(p_->put_Valid(toVariantBool(valid))); }
  bool Valid() override {
    VARIANT_BOOL v = VARIANT_FALSE;
    call(p_->get_Valid(&v));
    return fromVariantBool(v);
  }
};

class ArrayElementAdapter final : public host::IDDArrayElement, public Held<::IDDArrayElement> {
 public:
  using Held::Held;
  void Index(std::int32_t index) override { call(p_->put_Index(index)); }
  std::int32_t Index() override {
    LONG v = 0;
    call(p_->get_Index(&v));
    return v;
  }
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override { call(p_->putref_ItemRef(unwrap<::IDDItemRef>(ref))); }
  void Description(const std::string& text) override { call(p_->put_Description(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
};

class ArrayElementListAdapter final : public host::IDDArrayElementList, public Held<::IDDArrayElementList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDArrayElement>& element, std::int32_t a, std::int32_t b) override {
    call(p_->Add(unwrap<::IDDArrayElement>(element), a, b));
  }
  std::int32_t Count() override {
    LONG n = 0;
    call(p_->get_Count(&n));
    return n;
  }
  Ptr<host::IDDArrayElement> Item(std::int32_t position) override;
};

class ItemArrayAdapter final : public ItemKindAdapter<host::IDDItemArray, ::IDDItemArray> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void Label(const std::string& text) override { call(p_->put_Label(Bstr(text))); }
  void Elements(const Ptr<host::IDDArrayElementList>& list) override {
    call(p_->putref_Elements(unwrap<::IDDArrayElementList>(list)));
  }
  Ptr<host::IDDArrayElementList> Elements() override;
};

class CollectionMemberAdapter final : public host::IDDCollectionMember, public Held<::IDDCollectionMember> {
 public:
  using Held::Held;
  void Name(const std::string& name) override { call(p_->put_Name(Bstr(name))); }
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override { call(p_->putref_ItemRef(unwrap<::IDDItemRef>(ref))); }
  void Description(const std::string& text) override { call(p_->put_Description(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
};

class CollectionMemberListAdapter final : public host::IDDCollectionMemberList, public Held<::IDDCollectionMemberList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDCollectionMember>& member) override {
    call(p_->Add(unwrap<::IDDCollectionMember>(member)));
  }
};

class CollectionAdapter final : public ItemKindAdapter<host::IDDCollection, ::IDDCollection> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void Label(const std::string& text) override { call(p_->put_Label(Bstr(text))); }
  void Members(const Ptr<host::IDDCollectionMemberList>& list) override {
    call(p_->putref_Members(unwrap<::IDDCollectionMemberList>(list)));
  }
  Ptr<host::IDDCollectionMemberList> Members() override;
};

// ---- commands ----

class DataItemAdapter final : public host::IDDDataItem, public Held<::IDDDataItem> {
 public:
  using Held::Held;
  void Mask(std::int32_t mask) override { call(p_->put_Mask(mask)); }
  void IsIndex(bool value) override { call(p_->put_IsIndex(toVariantBool(value))); }
  void IsInfo(bool value) override { call(p_->put_IsInfo(toVariantBool(value))); }
  void Kind(std::int32_t kind) override { call(p_->put_Kind(kind)); }
  void Constant(std::int16_t value) override { call(p_->put_Constant(value)); }
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override { call(p_->putref_ItemRef(unwrap<::IDDItemRef>(ref))); }
};

class DataItemListAdapter final : public host::IDDDataItemList, public Held<::IDDDataItemList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDDataItem>& item, std::int32_t before, std::int32_t after) override {
    call(p_->Add(unwrap<::IDDDataItem>(item), before, after));
  }
};

class TransactionAdapter final : public host::IDDTransaction, public Held<::IDDTransaction> {
 public:
  using Held::Held;
  void Number(std::int32_t number) override { call(p_->put_Number(number)); }
  Ptr<host::IDDDataItemList> Request() override;
  void Request(const Ptr<host::IDDDataItemList>& list) override {
    call(p_->putref_Request(unwrap<::IDDDataItemList>(list)));
  }
  Ptr<host::IDDDataItemList> Reply() override;
  void Reply(const Ptr<host::IDDDataItemList>& list) override {
    call(p_->putref_Reply(unwrap<::IDDDataItemList>(list)));
  }
};

class TransactionListAdapter final : public host::IDDTransactionList, public Held<::IDDTransactionList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDTransaction>& transaction) override {
    call(p_->Add(unwrap<::IDDTransaction>(transaction)));
  }
};

class ResponseCodeAdapter final : public host::IDDResponseCode, public Held<::IDDResponseCode> {
 public:
  using Held::Held;
  void Code(std::int32_t code) override { call(p_->put_Code(code)); }
  void Description(const std::string& text) override { call(p_->put_Description(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
  void Type(std::int32_t type) override { call(p_->put_Type(type)); }
};

class ResponseCodeListAdapter final : public host::IDDResponseCodeList, public Held<::IDDResponseCodeList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDResponseCode>& code) override { call(p_->Add(unwrap<::IDDResponseCode>(code))); }
};

class CommandAdapter final : public ItemKindAdapter<host::IDDCommand, ::IDDCommand> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void Number(std::int32_t number) override { call(p_->put_Number(number)); }
  Ptr<host::IDDTransactionList> Transactions() override;
  Ptr<host::IDDResponseCodeList> ResponseCodes() override;
  void ResponseCodes(const Ptr<host::IDDResponseCodeList>& list) override {
    call(p_->putref_ResponseCodes(unwrap<::IDDResponseCodeList>(list)));
  }
  void Operation(std::int32_t operation) override { call(p_->put_Operation(operation)); }
};

// ---- menus ----

class MenuItemAdapter final : public host::IDDMenuItem, public Held<::IDDMenuItem> {
 public:
  using Held::Held;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override { call(p_->putref_ItemRef(unwrap<::IDDItemRef>(ref))); }
  void Qualifier(std::int32_t code, bool value) override { call(p_->put_Qualifier(code, toVariantBool(value))); }
};

class MenuItemListAdapter final : public host::IDDMenuItemList, public Held<::IDDMenuItemList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDMenuItem>& item, std::int32_t before, std::int32_t after) override {
    call(p_->Add(unwrap<::IDDMenuItem>(item), before, after));
  }
};

class MenuAdapter final : public ItemKindAdapter<host::IDDMenu, ::IDDMenu> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  Ptr<host::IDDMenuItemList> Items() override;
  void Items(const Ptr<host::IDDMenuItemList>& list) override {
    call(p_->putref_Items(unwrap<::IDDMenuItemList>(list)));
  }
  void Label(const std::string& text) override { call(p_->put_Label(Bstr(text))); }
};

// ---- relations ----

class RelationItemListAdapter final : public host::IDDRelationItemList, public Held<::IDDRelationItemList> {
 public:
  using Held::Held;
  void Add(const Ptr<host::IDDItemRef>& ref) override { call(p_->Add(unwrap<::IDDItemRef>(ref))); }
};

class RefreshRelationAdapter final : public ItemKindAdapter<host::IDDRefreshRelation, ::IDDRefreshRelation> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void RefreshedItems(const Ptr<host::IDDRelationItemList>& list) override {
    call(p_->putref_RefreshedItems(unwrap<::IDDRelationItemList>(list)));
  }
  Ptr<host::IDDRelationItemList> RefreshedItems() override;
  void TriggerItems(const Ptr<host::IDDRelationItemList>& list) override {
    call(p_->putref_TriggerItems(unwrap<::IDDRelationItemList>(list)));
  }
  Ptr<host::IDDRelationItemList> TriggerItems() override;
};

class UnitRelationAdapter final : public ItemKindAdapter<host::IDDUnitRelation, ::IDDUnitRelation> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void UnitVariable(const Ptr<host::IDDItemRef>& ref) override {
    call(p_->putref_UnitVariable(unwrap<::IDDItemRef>(ref)));
  }
  void UnitItems(const Ptr<host::IDDRelationItemList>& list) override {
    call(p_->putref_UnitItems(unwrap<::IDDRelationItemList>(list)));
  }
  Ptr<host::IDDRelationItemList> UnitItems() override;
};

// ---- methods ----

class MethodClassFlagsAdapter final : public host::IDDMethodClassFlags, public Held<::IDDMethodClassFlags> {
 public:
  using Held::Held;
  void Flag(std::int32_t index, bool value) override { call(p_->put_Flag(index, toVariantBool(value))); }
};

class MethodAdapter final : public ItemKindAdapter<host::IDDMethod, ::IDDMethod> {
 public:
  using ItemKindAdapter::ItemKindAdapter;
  void Label(const std::string& text) override { call(p_->put_Label(Bstr(text))); }
  void Help(const std::string& text) override { call(p_->put_Help(Bstr(text))); }
  Ptr<host::IDDMethodClassFlags> ClassFlags() override;
  void Valid(bool valid) override { call(p_->put_Valid(toVariantBool(valid))); }
  bool Valid() override {
    VARIANT_BOOL v = VARIANT_FALSE;
    call(p_->get_Valid(&v));
    return fromVariantBool(v);
  }
};

class EditDisplayAdapter final : public host::IDDEditDisplay, public Held<::IDDEditDisplay> {
 public:
  using Held::Held;
};

class WriteAsOneAdapter final : public host::IDDWriteAsOne, public Held<::IDDWriteAsOne> {
 public:
  using Held::Held;
};

class ObjectCollectionAdapter final : public host::IDDObjectCollection, public Held<::IDDObjectCollection> {
 public:
  using Held::Held;
  std::int32_t Count() override {
    LONG n = 0;
    call(p_->get_Count(&n));
    return n;
  }
};

class ByteBufferAdapter final : public host::IDDByteBuffer, public Held<::IDDByteBuffer> {
 public:
  using Held::Held;
  void Size(std::int32_t size) override { call(p_->put_Size(size)); }
  std::uint8_t ByteAt(std::int32_t index) override {
    BYTE b = 0;
    call(p_->get_ByteAt(index, &b));
    return b;
  }
};

class KernelAdapter final : public host::IKernel, public Held<::IKernel> {
 public:
  using Held::Held;
  Ptr<host::IDDVariable> GetVariable(const Ptr<host::IDDItemRef>& ref) override {
    return fetch<::IDDVariable>(com(),
                                [&](::IDDVariable** o) { return p_->GetVariable(unwrap<::IDDItemRef>(ref), o); });
  }
  Ptr<host::IDDItemArray> GetItemArray(const Ptr<host::IDDItemRef>& ref) override {
    return fetch<::IDDItemArray>(com(),
                                 [&](::IDDItemArray** o) { return p_->GetItemArray(unwrap<::IDDItemRef>(ref), o); });
  }
  Ptr<host::IDDCollection> GetCollection(const Ptr<host::IDDItemRef>& ref) override {
    return fetch<::IDDCollection>(com(),
                                  [&](::IDDCollection** o) { return p_->GetCollection(unwrap<::IDDItemRef>(ref), o); });
  }
  Ptr<host::IDDMethod> GetMethod(const Ptr<host::IDDItemRef>& ref) override {
    return fetch<::IDDMethod>(com(), [&](::IDDMethod** o) { return p_->GetMethod(unwrap<::IDDItemRef>(ref), o); });
  }
  Ptr<host::IDDItem> GetArrayElement(const Ptr<host::IDDItemArray>& array, std::int32_t index) override {
    return fetch<::IDDItem>(
        com(), [&](::IDDItem** o) { return p_->GetArrayElement(unwrap<::IDDItemArray>(array), index, o); });
  }
  Ptr<host::IDDItem> GetCollectionMember(const Ptr<host::IDDCollection>& collection,
                                         const std::string& member) override {
    Bstr m(member);
    return fetch<::IDDItem>(
        com(), [&](::IDDItem** o) { return p_->GetCollectionMember(unwrap<::IDDCollection>(collection), m, o); });
  }
};

class MethodContextAdapter final : public host::IDDMethodContext, public Held<::IDDMethodContext> {
 public:
  explicit MethodContextAdapter(::IDDMethodContext* p) : Held(p) {
    // The host's context also answers its extended interface; the component
    // asks for it and calls none of it.
    ComPtr<::IDDMethodContextEx> extended = p_.as<::IDDMethodContextEx>();
  }
  std::int16_t IntValue(const std::string& name) override {
    SHORT v = 0;
    call(p_->IntValue(Bstr(name), &v));
    return v;
  }
  std::int32_t LongValue(const std::string& name) override {
    LONG v = 0;
    call(p_->LongValue(Bstr(name), &v));
    return v;
  }
  double FloatValue(const std::string& name) override {
    double v = 0;
    call(p_->FloatValue(Bstr(name), &v));
    return v;
  }
  bool AssignInt(const std::string& name, std::int16_t value) override {
    VARIANT_BOOL done = VARIANT_FALSE;
    return fetchBool(com(), p_->AssignInt(Bstr(name), value, &done), done);
  }
  bool AssignLong(const std::string& name, std::int32_t value) override {
    VARIANT_BOOL done = VARIANT_FALSE;
    return fetchBool(com(), p_->AssignLong(Bstr(name), value, &done), done);
  }
  bool AssignFloat(const std::string& name, double value) override {
    VARIANT_BOOL done = VARIANT_FALSE;
    return fetchBool(com(), p_->AssignFloat(Bstr(name), value, &done), done);
  }
  bool AssignVariable(const std::string& destination, const std::string& source) override {
    VARIANT_BOOL done = VARIANT_FALSE;
    return fetchBool(com(), p_->AssignVariable(Bstr(destination), Bstr(source), &done), done);
  }
  std::int32_t SaveValues() override {
    LONG r = 0;
    call(p_->SaveValues(&r));
    return r;
  }
  std::int32_t SendCommandTrans(std::int32_t command, std::int32_t transaction) override {
    LONG r = 0;
    call(p_->SendCommandTrans(command, transaction, &r));
    return r;
  }
  std::int32_t SendCommand(std::int32_t command) override {
    LONG r = 0;
    call(p_->SendCommand(command, &r));
    return r;
  }
  std::int32_t SendWithStatus(std::int32_t command, const Ptr<host::IDDByteBuffer>& buffer) override {
    LONG r = 0;
    call(p_->SendWithStatus(command, unwrap<::IDDByteBuffer>(buffer), &r));
    return r;
  }
  void DisplayResponseStatus(std::int32_t command, std::int32_t code) override {
    call(p_->DisplayResponseStatus(command, code));
  }
  void SetPromptList(const Ptr<host::IDDObjectCollection>& list) override {
    // Passed by reference; nothing is read back.
    ComPtr<::IDDObjectCollection> held(unwrap<::IDDObjectCollection>(list));
    ::IDDObjectCollection* passed = held.copy();
    const HRESULT hr = p_->SetPromptList(&passed);
    if (passed) passed->Release();
    call(hr);
  }
  std::int32_t Acknowledge(const std::string& prompt, std::int32_t reserved) override {
    LONG r = 0;
    call(p_->Acknowledge(Bstr(prompt), reserved, &r));
    return r;
  }
  bool AddAbortMethod(const std::string& method) override {
    VARIANT_BOOL done = VARIANT_FALSE;
    return fetchBool(com(), p_->AddAbortMethod(Bstr(method), &done), done);
  }
  bool IsAborted() override {
    VARIANT_BOOL v = VARIANT_FALSE;
    return fetchBool(com(), p_->get_IsAborted(&v), v);
  }
  std::vector<Ptr<host::IDDItemRef>> AbortMethods() override;
  void SetCommStatusHandling(std::int32_t mask, std::int32_t action) override {
    call(p_->SetCommStatusHandling(mask, action));
  }
  void SetDeviceStatusHandling(std::int32_t mask, std::int32_t action) override {
    call(p_->SetDeviceStatusHandling(mask, action));
  }
  void SetExtendedStatusHandling(std::int32_t mask, std::int32_t action) override {
    call(p_->SetExtendedStatusHandling(mask, action));
  }
  void SetNoDeviceHandling(std::int32_t action) override { call(p_->SetNoDeviceHandling(action)); }
  void SetCommErrorHandling(std::int32_t action) override { call(p_->SetCommErrorHandling(action)); }
  void SetResponseCodeHandling(std::int32_t action) override { call(p_->SetResponseCodeHandling(action)); }
};

class ComponentModelAdapter final : public host::IComponentModel, public Held<::IComponentModel> {
 public:
  using Held::Held;
  Ptr<host::IDDItemList> Items() override;
  Ptr<host::IDDErrorLog> ErrorLog() override;
  Ptr<host::IDDMethodContext> GetMethodContext(const Ptr<host::IDDItem>& obj, const std::string& name) override;
};

template <class A, class I>
Ptr<A> adapt(I* p) {
  return p ? std::make_shared<A>(p) : nullptr;
}

Ptr<host::IDDItemList> wrap(::IDDItemList* p) { return adapt<ItemListAdapter>(p); }
Ptr<host::IDDErrorLog> wrap(::IDDErrorLog* p) { return adapt<ErrorLogAdapter>(p); }
Ptr<host::IDDClassFlags> wrap(::IDDClassFlags* p) { return adapt<ClassFlagsAdapter>(p); }
Ptr<host::IDDEnumEntry> wrap(::IDDEnumEntry* p) { return adapt<EnumEntryAdapter>(p); }
Ptr<host::IDDOutputStatus> wrap(::IDDOutputStatus* p) { return adapt<OutputStatusAdapter>(p); }
Ptr<host::IDDOutputClass> wrap(::IDDOutputClass* p) { return adapt<OutputClassAdapter>(p); }
Ptr<host::IDDStatusClass> wrap(::IDDStatusClass* p) { return adapt<StatusClassAdapter>(p); }
Ptr<host::IDDBitEnumEntry> wrap(::IDDBitEnumEntry* p) { return adapt<BitEnumEntryAdapter>(p); }
Ptr<host::IDDVariableType> wrap(::IDDVariableType* p) { return adapt<VariableTypeAdapter>(p); }
Ptr<host::IDDIndexValueList> wrap(::IDDIndexValueList* p) { return adapt<IndexValueListAdapter>(p); }
Ptr<host::IDDArrayElement> wrap(::IDDArrayElement* p) { return adapt<ArrayElementAdapter>(p); }
Ptr<host::IDDArrayElementList> wrap(::IDDArrayElementList* p) { return adapt<ArrayElementListAdapter>(p); }
Ptr<host::IDDCollectionMember> wrap(::IDDCollectionMember* p) { return adapt<CollectionMemberAdapter>(p); }
Ptr<host::IDDCollectionMemberList> wrap(::IDDCollectionMemberList* p) { return adapt<CollectionMemberListAdapter>(p); }
Ptr<host::IDDByteBuffer> wrap(::IDDByteBuffer* p) { return adapt<ByteBufferAdapter>(p); }
Ptr<host::IDDMethodContext> wrap(::IDDMethodContext* p) { return adapt<MethodContextAdapter>(p); }
Ptr<host::IDDDataItem> wrap(::IDDDataItem* p) { return adapt<DataItemAdapter>(p); }
Ptr<host::IDDDataItemList> wrap(::IDDDataItemList* p) { return adapt<DataItemListAdapter>(p); }
Ptr<host::IDDTransaction> wrap(::IDDTransaction* p) { return adapt<TransactionAdapter>(p); }
Ptr<host::IDDTransactionList> wrap(::IDDTransactionList* p) { return adapt<TransactionListAdapter>(p); }
Ptr<host::IDDResponseCode> wrap(::IDDResponseCode* p) { return adapt<ResponseCodeAdapter>(p); }
Ptr<host::IDDResponseCodeList> wrap(::IDDResponseCodeList* p) { return adapt<ResponseCodeListAdapter>(p); }
Ptr<host::IDDMenuItem> wrap(::IDDMenuItem* p) { return adapt<MenuItemAdapter>(p); }
Ptr<host::IDDMenuItemList> wrap(::IDDMenuItemList* p) { return adapt<MenuItemListAdapter>(p); }
Ptr<host::IDDRelationItemList> wrap(::IDDRelationItemList* p) { return adapt<RelationItemListAdapter>(p); }
Ptr<host::IDDMethodClassFlags> wrap(::IDDMethodClassFlags* p) { return adapt<MethodClassFlagsAdapter>(p); }

Ptr<host::IDDEnumEntry> VariableTypeAdapter::EnumEntry(std::int32_t value) {
  return fetch<::IDDEnumEntry>(com(), [&](::IDDEnumEntry** o) { return p_->get_EnumEntry(value, o); });
}
Ptr<host::IDDIndexValueList> VariableTypeAdapter::IndexValues() {
  return fetch<::IDDIndexValueList>(com(), [&](::IDDIndexValueList** o) { return p_->get_IndexValues(o); });
}
Ptr<host::IDDClassFlags> VariableAdapter::ClassFlags() {
  return fetch<::IDDClassFlags>(com(), [&](::IDDClassFlags** o) { return p_->get_ClassFlags(o); });
}
Ptr<host::IDDMethodClassFlags> MethodAdapter::ClassFlags() {
  return fetch<::IDDMethodClassFlags>(com(), [&](::IDDMethodClassFlags** o) { return p_->get_ClassFlags(o); });
}
Ptr<host::IDDVariableType> VariableAdapter::Type() {
  return fetch<::IDDVariableType>(com(), [&](::IDDVariableType** o) { return p_->get_Type(o); });
}
Ptr<host::IDDArrayElement> ArrayElementListAdapter::Item(std::int32_t position) {
  return fetch<::IDDArrayElement>(com(), [&](::IDDArrayElement** o) { return p_->get_Item(position, o); });
}
Ptr<host::IDDArrayElementList> ItemArrayAdapter::Elements() {
  return fetch<::IDDArrayElementList>(com(), [&](::IDDArrayElementList** o) { return p_->get_Elements(o); });
}
Ptr<host::IDDCollectionMemberList> CollectionAdapter::Members() {
  return fetch<::IDDCollectionMemberList>(com(), [&](::IDDCollectionMemberList** o) { return p_->get_Members(o); });
}
Ptr<host::IDDDataItemList> TransactionAdapter::Request() {
  return fetch<::IDDDataItemList>(com(), [&](::IDDDataItemList** o) { return p_->get_Request(o); });
}
Ptr<host::IDDDataItemList> TransactionAdapter::Reply() {
  return fetch<::IDDDataItemList>(com(), [&](::IDDDataItemList** o) { return p_->get_Reply(o); });
}
Ptr<host::IDDTransactionList> CommandAdapter::Transactions() {
  return fetch<::IDDTransactionList>(com(), [&](::IDDTransactionList** o) { return p_->get_Transactions(o); });
}
Ptr<host::IDDResponseCodeList> CommandAdapter::ResponseCodes() {
  return fetch<::IDDResponseCodeList>(com(), [&](::IDDResponseCodeList** o) { return p_->get_ResponseCodes(o); });
}
Ptr<host::IDDMenuItemList> MenuAdapter::Items() {
  return fetch<::IDDMenuItemList>(com(), [&](::IDDMenuItemList** o) { return p_->get_Items(o); });
}
Ptr<host::IDDRelationItemList> RefreshRelationAdapter::RefreshedItems() {
  return fetch<::IDDRelationItemList>(com(), [&](::IDDRelationItemList** o) { return p_->get_RefreshedItems(o); });
}
Ptr<host::IDDRelationItemList> RefreshRelationAdapter::TriggerItems() {
  return fetch<::IDDRelationItemList>(com(), [&](::IDDRelationItemList** o) { return p_->get_TriggerItems(o); });
}
Ptr<host::IDDRelationItemList> UnitRelationAdapter::UnitItems() {
  return fetch<::IDDRelationItemList>(com(), [&](::IDDRelationItemList** o) { return p_->get_UnitItems(o); });
}
Ptr<host::IDDItemList> ComponentModelAdapter::Items() {
  return fetch<::IDDItemList>(com(), [&](::IDDItemList** o) { return p_->get_Items(o); });
}
Ptr<host::IDDErrorLog> ComponentModelAdapter::ErrorLog() {
  return fetch<::IDDErrorLog>(com(), [&](::IDDErrorLog** o) { return p_->get_ErrorLog(o); });
}
Ptr<host::IDDMethodContext> ComponentModelAdapter::GetMethodContext(const Ptr<host::IDDItem>& obj,
                                                                    const std::string& name) {
  Bstr n(name);
  return fetch<::IDDMethodContext>(
      com(), [&](::IDDMethodContext** o) { return p_->GetMethodContext(unwrap<::IDDItem>(obj), n, o); });
}

// The abort methods arrive as an automation collection (1-based) of item
// references.
std::vector<Ptr<host::IDDItemRef>> MethodContextAdapter::AbortMethods() {
  ComPtr<::IDDObjectCollection> list;
  call(p_->get_AbortMethods(list.out()));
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
  Ptr<host::IDDItemRef> NewItemRef() override { return create<::IDDItemRef>(CLSID_DDItemRef, "DDItemRef"); }
  Ptr<host::IDDVariable> NewVariable() override { return create<::IDDVariable>(CLSID_DDVariable, "DDVariable"); }
  Ptr<host::IDDCommand> NewCommand() override { return create<::IDDCommand>(CLSID_DDCommand, "DDCommand"); }
  Ptr<host::IDDMenu> NewMenu() override { return create<::IDDMenu>(CLSID_DDMenu, "DDMenu"); }
  Ptr<host::IDDMethod> NewMethod() override { return create<::IDDMethod>(CLSID_DDMethod, "DDMethod"); }
  Ptr<host::IDDRefreshRelation> NewRefreshRelation() override {
    return create<::IDDRefreshRelation>(CLSID_DDRefreshRelation, "DDRefreshRelation");
  }
  Ptr<host::IDDUnitRelation> NewUnitRelation() override {
    return create<::IDDUnitRelation>(CLSID_DDUnitRelation, "DDUnitRelation");
  }
  Ptr<host::IDDItemArray> NewItemArray() override { return create<::IDDItemArray>(CLSID_DDItemArray, "DDItemArray"); }
  Ptr<host::IDDCollection> NewCollection() override {
    return create<::IDDCollection>(CLSID_DDCollection, "DDCollection");
  }
  Ptr<host::IDDVariableType> NewVariableType() override {
    return create<::IDDVariableType>(CLSID_DDVariableType, "DDVariableType");
  }
  Ptr<host::IDDEnumEntry> NewEnumEntry() override { return create<::IDDEnumEntry>(CLSID_DDEnumEntry, "DDEnumEntry"); }
  Ptr<host::IDDBitEnumEntry> NewBitEnumEntry() override {
    return create<::IDDBitEnumEntry>(CLSID_DDBitEnumEntry, "DDBitEnumEntry");
  }
  Ptr<host::IDDStatusClass> NewStatusClass() override {
    return create<::IDDStatusClass>(CLSID_DDStatusClass, "DDStatusClass");
  }
  Ptr<host::IDDOutputClass> NewOutputClass() override {
    return create<::IDDOutputClass>(CLSID_DDOutputClass, "DDOutputClass");
  }
  Ptr<host::IDDOutputStatus> NewOutputStatus() override {
    return create<::IDDOutputStatus>(CLSID_DDOutputStatus, "DDOutputStatus");
  }
  Ptr<host::IDDReferenceList> NewReferenceList() override {
    return create<::IDDReferenceList>(CLSID_DDReferenceList, "DDReferenceList");
  }
  Ptr<host::IDDIndexValueList> NewIndexValueList() override {
    return create<::IDDIndexValueList>(CLSID_DDIndexValueList, "DDIndexValueList");
  }
  Ptr<host::IDDArrayElementList> NewArrayElementList() override {
    return create<::IDDArrayElementList>(CLSID_DDArrayElementList, "DDArrayElementList");
  }
  Ptr<host::IDDArrayElement> NewArrayElement() override {
    return create<::IDDArrayElement>(CLSID_DDArrayElement, "DDArrayElement");
  }
  Ptr<host::IDDCollectionMemberList> NewCollectionMemberList() override {
    return create<::IDDCollectionMemberList>(CLSID_DDCollectionMemberList, "DDCollectionMemberList");
  }
  Ptr<host::IDDCollectionMember> NewCollectionMember() override {
    return create<::IDDCollectionMember>(CLSID_DDCollectionMember, "DDCollectionMember");
  }
  Ptr<host::IDDObjectCollection> NewObjectCollection() override {
    return create<::IDDObjectCollection>(CLSID_DDObjectCollection, "DDObjectCollection");
  }
  Ptr<host::IDDByteBuffer> NewByteBuffer() override {
    return create<::IDDByteBuffer>(CLSID_DDByteBuffer, "DDByteBuffer");
  }
  Ptr<host::IDDTransaction> NewTransaction() override {
    return create<::IDDTransaction>(CLSID_DDTransaction, "DDTransaction");
  }
  Ptr<host::IDDDataItemList> NewDataItemList() override {
    return create<::IDDDataItemList>(CLSID_DDDataItemList, "DDDataItemList");
  }
  Ptr<host::IDDDataItem> NewDataItem() override { return create<::IDDDataItem>(CLSID_DDDataItem, "DDDataItem"); }
  Ptr<host::IDDResponseCodeList> NewResponseCodeList() override {
    return create<::IDDResponseCodeList>(CLSID_DDResponseCodeList, "DDResponseCodeList");
  }
  Ptr<host::IDDResponseCode> NewResponseCode() override {
    return create<::IDDResponseCode>(CLSID_DDResponseCode, "DDResponseCode");
  }
  Ptr<host::IDDRelationItemList> NewRelationItemList() override {
    return create<::IDDRelationItemList>(CLSID_DDRelationItemList, "DDRelationItemList");
  }
  Ptr<host::IDDMenuItemList> NewMenuItemList() override {
    return create<::IDDMenuItemList>(CLSID_DDMenuItemList, "DDMenuItemList");
  }
  Ptr<host::IDDMenuItem> NewMenuItem() override { return create<::IDDMenuItem>(CLSID_DDMenuItem, "DDMenuItem"); }
};

}  // namespace

Ptr<host::IDDItemRef> wrap(::IDDItemRef* p) { return adapt<ItemRefAdapter>(p); }
Ptr<host::IDDItem> wrap(::IDDItem* p) { return adapt<ItemAdapter>(p); }
Ptr<host::IDDReferenceList> wrap(::IDDReferenceList* p) { return adapt<ReferenceListAdapter>(p); }
Ptr<host::IDDVariable> wrap(::IDDVariable* p) { return adapt<VariableAdapter>(p); }
Ptr<host::IDDCommand> wrap(::IDDCommand* p) { return adapt<CommandAdapter>(p); }
Ptr<host::IDDMenu> wrap(::IDDMenu* p) { return adapt<MenuAdapter>(p); }
Ptr<host::IDDMethod> wrap(::IDDMethod* p) { return adapt<MethodAdapter>(p); }
Ptr<host::IDDRefreshRelation> wrap(::IDDRefreshRelation* p) { return adapt<RefreshRelationAdapter>(p); }
Ptr<host::IDDUnitRelation> wrap(::IDDUnitRelation* p) { return adapt<UnitRelationAdapter>(p); }
Ptr<host::IDDItemArray> wrap(::IDDItemArray* p) { return adapt<ItemArrayAdapter>(p); }
Ptr<host::IDDCollection> wrap(::IDDCollection* p) { return adapt<CollectionAdapter>(p); }
Ptr<host::IDDEditDisplay> wrap(::IDDEditDisplay* p) { return adapt<EditDisplayAdapter>(p); }
Ptr<host::IDDWriteAsOne> wrap(::IDDWriteAsOne* p) { return adapt<WriteAsOneAdapter>(p); }
Ptr<host::IDDObjectCollection> wrap(::IDDObjectCollection* p) { return adapt<ObjectCollectionAdapter>(p); }
Ptr<host::IKernel> wrap(::IKernel* p) { return adapt<KernelAdapter>(p); }
Ptr<host::IComponentModel> wrap(::IComponentModel* p) { return adapt<ComponentModelAdapter>(p); }

std::unique_ptr<host::IHostObjectFactory> makeHostObjectFactory() { return std::make_unique<HostObjectFactory>(); }

}  // namespace qvr::com
