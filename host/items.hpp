// What the component may ask of the host's item objects. Every operation is
// named as the host names it; a property the host lets the component set is a
// one-argument overload, a property it reads is the zero-argument one.
// Host objects are shared; an empty reference is a null pointer.
#pragma once

#include <cstdint>
#include <string>

#include "host/types.hpp"

namespace qvr::host {

class IDDItem;
class IDDVariable;
class IDDMethod;
class IDDItemArray;
class IDDCollection;

// Names one item by name and kind.
class IDDItemRef {
 public:
  virtual ~IDDItemRef() = default;
  virtual void Init(const std::string& name, ItemKind kind) = 0;
  virtual std::string Name() = 0;
  virtual ItemKind Kind() = 0;
};

// Generic view of any declared item.
class IDDItem {
 public:
  virtual ~IDDItem() = default;
  virtual Ptr<IDDItemRef> ItemRef() = 0;
  virtual Ptr<IDDVariable> AsVariable() = 0;
  virtual Ptr<IDDMethod> AsMethod() = 0;
  virtual Ptr<IDDItemArray> AsItemArray() = 0;
  virtual Ptr<IDDCollection> AsCollection() = 0;
};

class IDDItemList {
 public:
  virtual ~IDDItemList() = default;
  virtual void Add(const Ptr<IDDItem>& item) = 0;
  virtual Ptr<IDDItem> Item(const Ptr<IDDItemRef>& ref) = 0;
};

class IDDErrorLog {
 public:
  virtual ~IDDErrorLog() = default;
  virtual void LogError(const std::string& text) = 0;
};

// A list of item references: the host's CommandList and RelationList, and
// the action lists the component creates. Flag 0 for registrations, 1 in
// action lists; reserved is always 0.
class IDDReferenceList {
 public:
  virtual ~IDDReferenceList() = default;
  virtual void Add(const Ptr<IDDItemRef>& ref, std::int32_t flag, std::int32_t reserved) = 0;
};

// ---- variables ----

class IDDClassFlags {
 public:
  virtual ~IDDClassFlags() = default;
  virtual void Flag(std::int32_t index, bool value) = 0;
};

class IDDEnumEntry {
 public:
  virtual ~IDDEnumEntry() = default;
  virtual void Value(std::int32_t value) = 0;
  virtual void Description(const std::string& text) = 0;
  virtual std::string Description() = 0;
  virtual void Help(const std::string& text) = 0;
};

// One output description of a status class: output kind and two flags
// (0 manual, 1 bad).
class IDDOutputStatus {
 public:
  virtual ~IDDOutputStatus() = default;
  virtual void OutputKind(std::int32_t kind) = 0;
  virtual void Flag(std::int32_t index, bool value) = 0;
};

class IDDOutputClass {
 public:
  virtual ~IDDOutputClass() = default;
  virtual void Add(const Ptr<IDDOutputStatus>& status) = 0;
};

class IDDStatusClass {
 public:
  virtual ~IDDStatusClass() = default;
  virtual void Flag(std::int32_t index, bool value) = 0;
  virtual void OutputClass(const Ptr<IDDOutputClass>& outputs) = 0;
};

class IDDBitEnumEntry {
 public:
  virtual ~IDDBitEnumEntry() = default;
  virtual void Value(std::int32_t bit) = 0;
  virtual void Description(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
  virtual void ItemClass(const Ptr<IDDItemRef>& ref) = 0;
  virtual void Actions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void StatusClass(const Ptr<IDDStatusClass>& status) = 0;
};

class IDDIndexValueList {
 public:
  virtual ~IDDIndexValueList() = default;
  virtual void Add(std::int16_t index) = 0;
};

class IDDVariableType {
 public:
  virtual ~IDDVariableType() = default;
  virtual void TypeCode(std::int32_t code) = 0;
  virtual void Size(std::int16_t size) = 0;
  virtual void ScalingFactor(double factor) = 0;
  virtual void DisplayFormat(const std::string& format) = 0;
  virtual void EditFormat(const std::string& format) = 0;
  virtual void RangeOption(std::int16_t option) = 0;
  virtual void MinValue(std::int32_t index, double value) = 0;
  virtual void MaxValue(std::int32_t index, double value) = 0;
  virtual void HighestEnumValue(std::int32_t value) = 0;
  virtual void EnumEntry(std::int32_t value, const Ptr<IDDEnumEntry>& entry) = 0;
  virtual Ptr<IDDEnumEntry> EnumEntry(std::int32_t value) = 0;
  virtual void HighestBitValue(std::int32_t bit) = 0;
  virtual void BitEnumEntry(std::int32_t bit, const Ptr<IDDBitEnumEntry>& entry) = 0;
  virtual void IndexedArray(const Ptr<IDDItemArray>& array) = 0;
  virtual void IndexValues(const Ptr<IDDIndexValueList>& list) = 0;
  virtual Ptr<IDDIndexValueList> IndexValues() = 0;
};

class IDDVariable {
 public:
  virtual ~IDDVariable() = default;
  virtual host::Value Value() = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void Label(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
  virtual Ptr<IDDClassFlags> ClassFlags() = 0;
  virtual void Handling(std::int32_t index, bool value) = 0;
  virtual Ptr<IDDVariableType> Type() = 0;
  virtual void Type(const Ptr<IDDVariableType>& type) = 0;
  virtual void ConstantUnit(const std::string& text) = 0;
  virtual void PreEditActions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void PostEditActions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void PreReadActions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void PostReadActions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void PostWriteActions(const Ptr<IDDReferenceList>& list) = 0;
  virtual void Valid(bool valid) = 0;
  virtual bool Valid() = 0;
};

// ---- item arrays and collections ----

class IDDArrayElement {
 public:
  virtual ~IDDArrayElement() = default;
  virtual void Index(std::int32_t index) = 0;
  virtual std::int32_t Index() = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual void Description(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
};

class IDDArrayElementList {
 public:
  virtual ~IDDArrayElementList() = default;
  virtual void Add(const Ptr<IDDArrayElement>& element, std::int32_t a, std::int32_t b) = 0;
  virtual std::int32_t Count() = 0;
  // Element at position 0 .. Count()-1 in the order added.
  virtual Ptr<IDDArrayElement> Item(std::int32_t position) = 0;
};

class IDDItemArray {
 public:
  virtual ~IDDItemArray() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void Label(const std::string& text) = 0;
  virtual void Elements(const Ptr<IDDArrayElementList>& list) = 0;
  virtual Ptr<IDDArrayElementList> Elements() = 0;
};

class IDDCollectionMember {
 public:
  virtual ~IDDCollectionMember() = default;
  virtual void Name(const std::string& name) = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual void Description(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
};

class IDDCollectionMemberList {
 public:
  virtual ~IDDCollectionMemberList() = default;
  virtual void Add(const Ptr<IDDCollectionMember>& member) = 0;
};

class IDDCollection {
 public:
  virtual ~IDDCollection() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void Label(const std::string& text) = 0;
  virtual void Members(const Ptr<IDDCollectionMemberList>& list) = 0;
  virtual Ptr<IDDCollectionMemberList> Members() = 0;
};

// ---- commands ----

// One data item of a request or reply: a constant (kind 0) or a reference
// to a variable (kind 1), possibly sharing a byte with others (mask).
class IDDDataItem {
 public:
  virtual ~IDDDataItem() = default;
  virtual void Mask(std::int32_t mask) = 0;
  virtual void IsIndex(bool value) = 0;
  virtual void IsInfo(bool value) = 0;
  virtual void Kind(std::int32_t kind) = 0;
  virtual void Constant(std::int16_t value) = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
};

// Before = 1 inserts in front of the current first item.
class IDDDataItemList {
 public:
  virtual ~IDDDataItemList() = default;
  virtual void Add(const Ptr<IDDDataItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class IDDTransaction {
 public:
  virtual ~IDDTransaction() = default;
  virtual void Number(std::int32_t number) = 0;
  virtual Ptr<IDDDataItemList> Request() = 0;
  virtual void Request(const Ptr<IDDDataItemList>& list) = 0;
  virtual Ptr<IDDDataItemList> Reply() = 0;
  virtual void Reply(const Ptr<IDDDataItemList>& list) = 0;
};

class IDDTransactionList {
 public:
  virtual ~IDDTransactionList() = default;
  virtual void Add(const Ptr<IDDTransaction>& transaction) = 0;
};

class IDDResponseCode {
 public:
  virtual ~IDDResponseCode() = default;
  virtual void Code(std::int32_t code) = 0;
  virtual void Description(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
  virtual void Type(std::int32_t type) = 0;
};

class IDDResponseCodeList {
 public:
  virtual ~IDDResponseCodeList() = default;
  virtual void Add(const Ptr<IDDResponseCode>& code) = 0;
};

class IDDCommand {
 public:
  virtual ~IDDCommand() = default;
  virtual void Number(std::int32_t number) = 0;
  virtual Ptr<IDDTransactionList> Transactions() = 0;
  virtual Ptr<IDDResponseCodeList> ResponseCodes() = 0;
  virtual void ResponseCodes(const Ptr<IDDResponseCodeList>& list) = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual void Operation(std::int32_t operation) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
};

// ---- menus ----

class IDDMenuItem {
 public:
  virtual ~IDDMenuItem() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual void Qualifier(std::int32_t code, bool value) = 0;
};

class IDDMenuItemList {
 public:
  virtual ~IDDMenuItemList() = default;
  virtual void Add(const Ptr<IDDMenuItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class IDDMenu {
 public:
  virtual ~IDDMenu() = default;
  virtual Ptr<IDDMenuItemList> Items() = 0;
  virtual void Items(const Ptr<IDDMenuItemList>& list) = 0;
  virtual void Label(const std::string& text) = 0;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
};

// ---- relations ----

class IDDRelationItemList {
 public:
  virtual ~IDDRelationItemList() = default;
  virtual void Add(const Ptr<IDDItemRef>& ref) = 0;
};

class IDDRefreshRelation {
 public:
  virtual ~IDDRefreshRelation() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void RefreshedItems(const Ptr<IDDRelationItemList>& list) = 0;
  virtual Ptr<IDDRelationItemList> RefreshedItems() = 0;
  virtual void TriggerItems(const Ptr<IDDRelationItemList>& list) = 0;
  virtual Ptr<IDDRelationItemList> TriggerItems() = 0;
};

class IDDUnitRelation {
 public:
  virtual ~IDDUnitRelation() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void UnitVariable(const Ptr<IDDItemRef>& ref) = 0;
  virtual void UnitItems(const Ptr<IDDRelationItemList>& list) = 0;
  virtual Ptr<IDDRelationItemList> UnitItems() = 0;
};

// ---- methods ----

// Eleven class flags of a method, 0 to 10.
class IDDMethodClassFlags {
 public:
  virtual ~IDDMethodClassFlags() = default;
  virtual void Flag(std::int32_t index, bool value) = 0;
};

class IDDMethod {
 public:
  virtual ~IDDMethod() = default;
  virtual void ItemRef(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> AsItem() = 0;
  virtual void Label(const std::string& text) = 0;
  virtual void Help(const std::string& text) = 0;
  virtual Ptr<IDDMethodClassFlags> ClassFlags() = 0;
  virtual void Valid(bool valid) = 0;
  virtual bool Valid() = 0;
};

// Kinds this device does not have: the component never calls them.
class IDDEditDisplay {
 public:
  virtual ~IDDEditDisplay() = default;
};
class IDDWriteAsOne {
 public:
  virtual ~IDDWriteAsOne() = default;
};

// An enumerable collection object (the result of GetCompilerAttrs).
class IDDObjectCollection {
 public:
  virtual ~IDDObjectCollection() = default;
  virtual std::int32_t Count() = 0;
};

// ---- the host's two context objects ----

class IDDMethodContext;

class IKernel {
 public:
  virtual ~IKernel() = default;
  virtual Ptr<IDDVariable> GetVariable(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItemArray> GetItemArray(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDCollection> GetCollection(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDMethod> GetMethod(const Ptr<IDDItemRef>& ref) = 0;
  virtual Ptr<IDDItem> GetArrayElement(const Ptr<IDDItemArray>& array, std::int32_t index) = 0;
  virtual Ptr<IDDItem> GetCollectionMember(const Ptr<IDDCollection>& collection, const std::string& member) = 0;
};

class IComponentModel {
 public:
  virtual ~IComponentModel() = default;
  virtual Ptr<IDDItemList> Items() = 0;
  virtual Ptr<IDDErrorLog> ErrorLog() = 0;
  virtual Ptr<IDDMethodContext> GetMethodContext(const Ptr<IDDItem>& obj, const std::string& name) = 0;
};

}  // namespace qvr::host
