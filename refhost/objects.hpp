// In-memory host objects. Each keeps what the component wrote into it (an
// attribute never written stays empty) and records every call it receives.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/method_context.hpp"
#include "refhost/recorder.hpp"

namespace qvr::refhost {

using host::Ptr;
class Host;
class RefVariable;
class RefMethod;
class RefItemArray;
class RefCollection;
class RefCommand;
class RefMenu;
class RefRefreshRelation;
class RefUnitRelation;

// The operations (capitalised) are what the component calls and are
// recorded; name() and kind() are the host's own look and are not.
class RefItemRef final : public host::IDDItemRef {
 public:
  explicit RefItemRef(Recorder& r) : rec_(r) {}
  // A reference the host names itself (no Init is made).
  RefItemRef(Recorder& r, std::string name, host::ItemKind kind) : rec_(r), name_(std::move(name)), kind_(kind) {}
  void Init(const std::string& name, host::ItemKind kind) override;
  std::string Name() override;
  host::ItemKind Kind() override;
  const std::string& name() const { return name_; }
  host::ItemKind kind() const { return kind_; }

 private:
  Recorder& rec_;
  std::string name_;
  host::ItemKind kind_ = host::ItemKind::Variable;
};

// Whether an operation takes an empty reference (a null pointer) for an
// object: a property may be set to nothing, an element of a list must be
// something.
enum class Empty { Allowed, Refused };

// The host's own object of type T behind an object the component handed to
// operation op (named as "IDDItemList::Add"); what says what belongs there
// ("an item"). An empty reference gives null where the operation allows
// one; an empty reference elsewhere, or an object this host did not make,
// is refused with a HostError naming the operation.
template <class T, class P>
Ptr<T> checked(const Ptr<P>& p, const char* op, const char* what, Empty empty = Empty::Allowed) {
  if (!p) {
    if (empty == Empty::Refused) throw host::HostError(std::string(op) + ": " + what + " expected, none given");
    return nullptr;
  }
  auto own = std::dynamic_pointer_cast<T>(p);
  if (!own) throw host::HostError(std::string(op) + ": not " + what + " of this host");
  return own;
}

// Name of a reference, or "" for an empty reference; its kind (Variable for
// an empty one). Neither is recorded: the host's own look.
std::string refName(const Ptr<host::IDDItemRef>& ref);
host::ItemKind refKind(const Ptr<host::IDDItemRef>& ref);

// The generic view of an item; it points back to its typed object weakly so
// that the two do not keep each other alive. The operations are recorded;
// the host itself reads the fields.
class RefItem final : public host::IDDItem {
 public:
  explicit RefItem(Recorder& r) : rec_(r) {}
  Ptr<host::IDDItemRef> ItemRef() override;
  Ptr<host::IDDVariable> AsVariable() override;
  Ptr<host::IDDMethod> AsMethod() override;
  Ptr<host::IDDItemArray> AsItemArray() override;
  Ptr<host::IDDCollection> AsCollection() override;

  std::weak_ptr<host::IDDItemRef> ref;
  std::weak_ptr<RefVariable> variable;
  std::weak_ptr<RefMethod> method;
  std::weak_ptr<RefItemArray> array;
  std::weak_ptr<RefCollection> collection;
  // Typed objects of the kinds the generic view has no view for; only the
  // host itself looks at them.
  std::weak_ptr<RefCommand> command;
  std::weak_ptr<RefMenu> menu;
  std::weak_ptr<RefRefreshRelation> refresh;
  std::weak_ptr<RefUnitRelation> unit;

 private:
  std::string on() const;
  Recorder& rec_;
};

// The host's own look at an item (nothing recorded): its reference, its
// name, and its typed views. Items not made by this host are asked.
Ptr<host::IDDItemRef> itemRefOf(const Ptr<host::IDDItem>& item);
std::string itemName(const Ptr<host::IDDItem>& item);
struct ItemViews {
  Ptr<host::IDDVariable> variable;
  Ptr<host::IDDMethod> method;
  Ptr<host::IDDItemArray> array;
  Ptr<host::IDDCollection> collection;
};
ItemViews viewsOf(const Ptr<host::IDDItem>& item);

// Common part of every declarable item: its reference and generic view.
struct ItemBase {
  explicit ItemBase(Recorder& r) : item(std::make_shared<RefItem>(r)) {}
  Ptr<host::IDDItemRef> ref;
  std::shared_ptr<RefItem> item;
  std::string name() const { return refName(ref); }
};

class RefReferenceList final : public host::IDDReferenceList {
 public:
  RefReferenceList(Recorder& r, std::string on) : rec_(r), on_(std::move(on)) {}
  void Add(const Ptr<host::IDDItemRef>& ref, std::int32_t flag, std::int32_t reserved) override;
  struct Entry {
    std::string name;
    host::ItemKind kind;
    std::int32_t flag;
    std::int32_t reserved;
  };
  std::vector<Entry> entries;

 private:
  Recorder& rec_;
  std::string on_;
};

class RefClassFlags final : public host::IDDClassFlags {
 public:
  RefClassFlags(Recorder& r, std::string on, std::array<std::optional<bool>, 13>& flags)
      : rec_(r), on_(std::move(on)), flags_(flags) {}
  void Flag(std::int32_t index, bool value) override;

 private:
  Recorder& rec_;
  std::string on_;
  std::array<std::optional<bool>, 13>& flags_;
};

class RefEnumEntry final : public host::IDDEnumEntry {
 public:
  explicit RefEnumEntry(Recorder& r) : rec_(r) {}
  void Value(std::int32_t v) override;
  void Description(const std::string& t) override;
  std::string Description() override;
  void Help(const std::string& t) override;
  std::optional<std::int32_t> value;
  std::optional<std::string> description, help;

 private:
  Recorder& rec_;
};

class RefOutputStatus final : public host::IDDOutputStatus {
 public:
  explicit RefOutputStatus(Recorder& r) : rec_(r) {}
  void OutputKind(std::int32_t kind) override;
  void Flag(std::int32_t index, bool value) override;
  std::optional<std::int32_t> outputKind;
  std::map<std::int32_t, bool> flags;

 private:
  Recorder& rec_;
};

class RefOutputClass final : public host::IDDOutputClass {
 public:
  explicit RefOutputClass(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDOutputStatus>& status) override;
  std::vector<Ptr<RefOutputStatus>> statuses;

 private:
  Recorder& rec_;
};

class RefStatusClass final : public host::IDDStatusClass {
 public:
  explicit RefStatusClass(Recorder& r) : rec_(r) {}
  void Flag(std::int32_t index, bool value) override;
  void OutputClass(const Ptr<host::IDDOutputClass>& outputs) override;
  std::map<std::int32_t, bool> flags;
  Ptr<RefOutputClass> outputs;

 private:
  Recorder& rec_;
};

class RefBitEnumEntry final : public host::IDDBitEnumEntry {
 public:
  explicit RefBitEnumEntry(Recorder& r) : rec_(r) {}
  void Value(std::int32_t bit) override;
  void Description(const std::string& t) override;
  void Help(const std::string& t) override;
  void ItemClass(const Ptr<host::IDDItemRef>& ref) override;
  void Actions(const Ptr<host::IDDReferenceList>& list) override;
  void StatusClass(const Ptr<host::IDDStatusClass>& status) override;
  std::optional<std::int32_t> value;
  std::optional<std::string> description, help;
  bool itemClassWritten = false, actionsWritten = false, statusClassWritten = false;
  Ptr<RefStatusClass> statusClass;

 private:
  Recorder& rec_;
};

class RefIndexValueList final : public host::IDDIndexValueList {
 public:
  explicit RefIndexValueList(Recorder& r) : rec_(r) {}
  void Add(std::int16_t index) override;
  std::vector<std::int16_t> values;

 private:
  Recorder& rec_;
};

class RefVariableType final : public host::IDDVariableType {
 public:
  RefVariableType(Recorder& r, std::string on) : rec_(r), on_(std::move(on)) {}
  void TypeCode(std::int32_t code) override;
  void Size(std::int16_t size) override;
  void ScalingFactor(double factor) override;
  void DisplayFormat(const std::string& format) override;
  void EditFormat(const std::string& format) override;
  void RangeOption(std::int16_t option) override;
  void MinValue(std::int32_t index, double value) override;
  void MaxValue(std::int32_t index, double value) override;
  void HighestEnumValue(std::int32_t value) override;
  void EnumEntry(std::int32_t value, const Ptr<host::IDDEnumEntry>& entry) override;
  Ptr<host::IDDEnumEntry> EnumEntry(std::int32_t value) override;
  void HighestBitValue(std::int32_t bit) override;
  void BitEnumEntry(std::int32_t bit, const Ptr<host::IDDBitEnumEntry>& entry) override;
  void IndexedArray(const Ptr<host::IDDItemArray>& array) override;
  void IndexValues(const Ptr<host::IDDIndexValueList>& list) override;
  Ptr<host::IDDIndexValueList> IndexValues() override;
  void setOn(std::string on) { on_ = std::move(on); }

  std::optional<std::int32_t> typeCode;
  std::optional<std::int16_t> size, rangeOption;
  std::optional<double> scalingFactor;
  std::optional<std::string> displayFormat, editFormat;
  std::map<std::int32_t, double> minValue, maxValue;
  std::optional<std::int32_t> highestEnumValue, highestBitValue;
  // Entries in the order first added; setting a value again replaces it.
  std::vector<std::pair<std::int32_t, Ptr<RefEnumEntry>>> enumEntries;
  std::vector<std::pair<std::int32_t, Ptr<RefBitEnumEntry>>> bitEnumEntries;
  bool indexedArrayWritten = false;
  std::string indexedArray;  // name of the array, "" for an empty reference
  Ptr<RefIndexValueList> indexValues;

 private:
  Recorder& rec_;
  std::string on_;
};

class RefVariable final : public host::IDDVariable, public std::enable_shared_from_this<RefVariable> {
 public:
  RefVariable(Host& h, Recorder& r);
  host::Value Value() override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void Label(const std::string& text) override;
  void Help(const std::string& text) override;
  Ptr<host::IDDClassFlags> ClassFlags() override;
  void Handling(std::int32_t index, bool value) override;
  Ptr<host::IDDVariableType> Type() override;
  void Type(const Ptr<host::IDDVariableType>& type) override;
  void ConstantUnit(const std::string& text) override;
  void PreEditActions(const Ptr<host::IDDReferenceList>& list) override;
  void PostEditActions(const Ptr<host::IDDReferenceList>& list) override;
  void PreReadActions(const Ptr<host::IDDReferenceList>& list) override;
  void PostReadActions(const Ptr<host::IDDReferenceList>& list) override;
  void PostWriteActions(const Ptr<host::IDDReferenceList>& list) override;
  void Valid(bool valid) override;
  bool Valid() override;

  std::string name() const { return base.name(); }
  std::string on() const { return "IDDVariable " + name(); }
  // The generic view, as AsItem gives it, for the host itself.
  Ptr<host::IDDItem> asItem();

  ItemBase base;
  std::optional<std::string> label, help, constantUnit;
  std::array<std::optional<bool>, 13> classFlags{};
  std::array<std::optional<bool>, 2> handling{};
  bool typeReplaced = false;
  Ptr<RefVariableType> type;
  std::map<std::string, std::vector<std::string>> actions;  // by operation name
  std::optional<bool> valid;
  // The host's own validity before any rule ran.
  bool hostValid = true;
  bool computed = false;  // the host has had its attributes computed once

 private:
  void setActions(const char* op, const Ptr<host::IDDReferenceList>& list);
  Host& host_;
  Recorder& rec_;
};

class RefArrayElement final : public host::IDDArrayElement {
 public:
  explicit RefArrayElement(Recorder& r) : rec_(r) {}
  void Index(std::int32_t index) override;
  std::int32_t Index() override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  void Description(const std::string& text) override;
  void Help(const std::string& text) override;
  std::int32_t index = 0;
  std::string item;
  host::ItemKind kind = host::ItemKind::Variable;
  std::optional<std::string> description, help;

 private:
  Recorder& rec_;
};

class RefArrayElementList final : public host::IDDArrayElementList {
 public:
  explicit RefArrayElementList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDArrayElement>& element, std::int32_t a, std::int32_t b) override;
  std::int32_t Count() override;
  Ptr<host::IDDArrayElement> Item(std::int32_t position) override;
  std::vector<Ptr<RefArrayElement>> elements;

 private:
  Recorder& rec_;
};

class RefItemArray final : public host::IDDItemArray, public std::enable_shared_from_this<RefItemArray> {
 public:
  explicit RefItemArray(Recorder& r) : base(r), rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void Label(const std::string& text) override;
  void Elements(const Ptr<host::IDDArrayElementList>& list) override;
  Ptr<host::IDDArrayElementList> Elements() override;
  ItemBase base;
  std::optional<std::string> label;
  Ptr<RefArrayElementList> elements;
  bool computed = false;

 private:
  Recorder& rec_;
};

class RefCollectionMember final : public host::IDDCollectionMember {
 public:
  explicit RefCollectionMember(Recorder& r) : rec_(r) {}
  void Name(const std::string& name) override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  void Description(const std::string& text) override;
  void Help(const std::string& text) override;
  std::string name, item;
  host::ItemKind kind = host::ItemKind::Variable;
  std::optional<std::string> description, help;

 private:
  Recorder& rec_;
};

class RefCollectionMemberList final : public host::IDDCollectionMemberList {
 public:
  explicit RefCollectionMemberList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDCollectionMember>& member) override;
  std::vector<Ptr<RefCollectionMember>> members;

 private:
  Recorder& rec_;
};

class RefCollection final : public host::IDDCollection, public std::enable_shared_from_this<RefCollection> {
 public:
  explicit RefCollection(Recorder& r) : base(r), rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void Label(const std::string& text) override;
  void Members(const Ptr<host::IDDCollectionMemberList>& list) override;
  Ptr<host::IDDCollectionMemberList> Members() override;
  ItemBase base;
  std::optional<std::string> label;
  Ptr<RefCollectionMemberList> members;
  bool computed = false;

 private:
  Recorder& rec_;
};

// A reference as the host keeps it: name and kind, or nothing.
struct RefTarget {
  std::string name;
  host::ItemKind kind = host::ItemKind::Variable;
};
std::optional<RefTarget> targetOf(const Ptr<host::IDDItemRef>& ref);

// ---- commands ----

class RefDataItem final : public host::IDDDataItem {
 public:
  explicit RefDataItem(Recorder& r) : rec_(r) {}
  void Mask(std::int32_t mask) override;
  void IsIndex(bool value) override;
  void IsInfo(bool value) override;
  void Kind(std::int32_t kind) override;
  void Constant(std::int16_t value) override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  std::optional<std::int32_t> mask, kind;
  std::optional<std::int16_t> constant;
  std::optional<bool> isIndex, isInfo;
  bool itemRefWritten = false;
  std::optional<RefTarget> itemRef;

 private:
  Recorder& rec_;
};

// Before = 1 inserts in front of the first item, as the host's list does;
// anything else appends.
class RefDataItemList final : public host::IDDDataItemList {
 public:
  explicit RefDataItemList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDDataItem>& item, std::int32_t before, std::int32_t after) override;
  std::vector<Ptr<RefDataItem>> items;

 private:
  Recorder& rec_;
};

class RefTransaction final : public host::IDDTransaction {
 public:
  explicit RefTransaction(Recorder& r) : rec_(r) {}
  void Number(std::int32_t number) override;
  Ptr<host::IDDDataItemList> Request() override;
  void Request(const Ptr<host::IDDDataItemList>& list) override;
  Ptr<host::IDDDataItemList> Reply() override;
  void Reply(const Ptr<host::IDDDataItemList>& list) override;
  std::optional<std::int32_t> number;
  Ptr<RefDataItemList> request, reply;

 private:
  Recorder& rec_;
};

class RefTransactionList final : public host::IDDTransactionList {
 public:
  explicit RefTransactionList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDTransaction>& transaction) override;
  std::vector<Ptr<RefTransaction>> transactions;

 private:
  Recorder& rec_;
};

class RefResponseCode final : public host::IDDResponseCode {
 public:
  explicit RefResponseCode(Recorder& r) : rec_(r) {}
  void Code(std::int32_t code) override;
  void Description(const std::string& text) override;
  void Help(const std::string& text) override;
  void Type(std::int32_t type) override;
  std::optional<std::int32_t> code, type;
  std::optional<std::string> description, help;

 private:
  Recorder& rec_;
};

class RefResponseCodeList final : public host::IDDResponseCodeList {
 public:
  explicit RefResponseCodeList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDResponseCode>& code) override;
  std::vector<Ptr<RefResponseCode>> codes;

 private:
  Recorder& rec_;
};

// A command object comes with an empty transaction list of its own; the
// response-code list is whatever was last put.
class RefCommand final : public host::IDDCommand, public std::enable_shared_from_this<RefCommand> {
 public:
  explicit RefCommand(Recorder& r) : base(r), transactions(std::make_shared<RefTransactionList>(r)), rec_(r) {}
  void Number(std::int32_t number) override;
  Ptr<host::IDDTransactionList> Transactions() override;
  Ptr<host::IDDResponseCodeList> ResponseCodes() override;
  void ResponseCodes(const Ptr<host::IDDResponseCodeList>& list) override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  void Operation(std::int32_t operation) override;
  Ptr<host::IDDItem> AsItem() override;
  std::string on() const { return "IDDCommand " + base.name(); }
  ItemBase base;
  std::optional<std::int32_t> number, operation;
  Ptr<RefTransactionList> transactions;
  Ptr<RefResponseCodeList> responseCodes;

 private:
  Recorder& rec_;
};

// ---- menus ----

class RefMenuItem final : public host::IDDMenuItem {
 public:
  explicit RefMenuItem(Recorder& r) : rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  void Qualifier(std::int32_t code, bool value) override;
  bool itemRefWritten = false;
  std::optional<RefTarget> itemRef;
  std::map<std::int32_t, bool> qualifiers;

 private:
  Recorder& rec_;
};

class RefMenuItemList final : public host::IDDMenuItemList {
 public:
  explicit RefMenuItemList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDMenuItem>& item, std::int32_t before, std::int32_t after) override;
  std::vector<Ptr<RefMenuItem>> items;

 private:
  Recorder& rec_;
};

class RefMenu final : public host::IDDMenu, public std::enable_shared_from_this<RefMenu> {
 public:
  explicit RefMenu(Recorder& r) : base(r), rec_(r) {}
  Ptr<host::IDDMenuItemList> Items() override;
  void Items(const Ptr<host::IDDMenuItemList>& list) override;
  void Label(const std::string& text) override;
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  std::string on() const { return "IDDMenu " + base.name(); }
  ItemBase base;
  std::optional<std::string> label;
  Ptr<RefMenuItemList> items;

 private:
  Recorder& rec_;
};

// ---- relations ----

class RefRelationItemList final : public host::IDDRelationItemList {
 public:
  explicit RefRelationItemList(Recorder& r) : rec_(r) {}
  void Add(const Ptr<host::IDDItemRef>& ref) override;
  std::vector<std::optional<RefTarget>> items;

 private:
  Recorder& rec_;
};

class RefRefreshRelation final : public host::IDDRefreshRelation,
                                 public std::enable_shared_from_this<RefRefreshRelation> {
 public:
  explicit RefRefreshRelation(Recorder& r) : base(r), rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void RefreshedItems(const Ptr<host::IDDRelationItemList>& list) override;
  Ptr<host::IDDRelationItemList> RefreshedItems() override;
  void TriggerItems(const Ptr<host::IDDRelationItemList>& list) override;
  Ptr<host::IDDRelationItemList> TriggerItems() override;
  std::string on() const { return "IDDRefreshRelation " + base.name(); }
  ItemBase base;
  Ptr<RefRelationItemList> refreshed, triggers;

 private:
  Recorder& rec_;
};

class RefUnitRelation final : public host::IDDUnitRelation, public std::enable_shared_from_this<RefUnitRelation> {
 public:
  explicit RefUnitRelation(Recorder& r) : base(r), rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void UnitVariable(const Ptr<host::IDDItemRef>& ref) override;
  void UnitItems(const Ptr<host::IDDRelationItemList>& list) override;
  Ptr<host::IDDRelationItemList> UnitItems() override;
  std::string on() const { return "IDDUnitRelation " + base.name(); }
  ItemBase base;
  bool unitVariableWritten = false;
  std::optional<RefTarget> unitVariable;
  Ptr<RefRelationItemList> unitItems;

 private:
  Recorder& rec_;
};

class RefMethodClassFlags final : public host::IDDMethodClassFlags {
 public:
  RefMethodClassFlags(Recorder& r, std::string on, std::array<std::optional<bool>, 11>& flags)
      : rec_(r), on_(std::move(on)), flags_(flags) {}
  void Flag(std::int32_t index, bool value) override;

 private:
  Recorder& rec_;
  std::string on_;
  std::array<std::optional<bool>, 11>& flags_;
};

class RefMethod final : public host::IDDMethod, public std::enable_shared_from_this<RefMethod> {
 public:
  explicit RefMethod(Recorder& r) : base(r), rec_(r) {}
  void ItemRef(const Ptr<host::IDDItemRef>& ref) override;
  Ptr<host::IDDItem> AsItem() override;
  void Label(const std::string& text) override;
  void Help(const std::string& text) override;
  Ptr<host::IDDMethodClassFlags> ClassFlags() override;
  std::string on() const { return "IDDMethod " + base.name(); }
  std::optional<std::string> label, help;
  std::array<std::optional<bool>, 11> classFlags{};
  void Valid(bool valid) override;
  bool Valid() override;
  ItemBase base;
  std::optional<bool> valid;
  bool hostValid = true;

 private:
  Recorder& rec_;
};

// The host's collection object: it holds no elements.
class RefObjectCollection final : public host::IDDObjectCollection {
 public:
  explicit RefObjectCollection(Recorder& r) : rec_(r) {}
  std::int32_t Count() override;

 private:
  Recorder& rec_;
};

class RefByteBuffer final : public host::IDDByteBuffer {
 public:
  explicit RefByteBuffer(Recorder& r) : rec_(r) {}
  void Size(std::int32_t size) override;
  std::uint8_t ByteAt(std::int32_t index) override;
  std::vector<std::uint8_t> bytes;

 private:
  Recorder& rec_;
};

// How the trace shows an object passed to the host: a collection as the
// array of its elements, a byte buffer as the array of its bytes, null for
// none, and an object the host did not make as "not a host object".
nlohmann::json collectionArg(const Ptr<host::IDDObjectCollection>& list);
nlohmann::json bufferArg(const Ptr<host::IDDByteBuffer>& buffer);

}  // namespace qvr::refhost
