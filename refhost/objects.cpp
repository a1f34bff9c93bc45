#include "refhost/objects.hpp"

#include "refhost/host.hpp"

namespace qvr::refhost {

using nlohmann::json;

std::size_t Recorder::count(const std::string& op, const std::string& arg) const {
  std::size_t n = 0;
  for (const auto& c : calls_)
    if (c.op == op && !c.args.empty() && c.args[0].is_string() && c.args[0].get<std::string>() == arg) ++n;
  return n;
}

json toJson(const std::vector<Call>& calls) {
  json out = json::array();
  for (const auto& c : calls) out.push_back({{"on", c.on}, {"op", c.op}, {"args", c.args}});
  return out;
}

std::string refName(const Ptr<host::IDDItemRef>& ref) {
  if (!ref) return "";
  if (auto* r = dynamic_cast<RefItemRef*>(ref.get())) return r->name();
  return ref->Name();
}

host::ItemKind refKind(const Ptr<host::IDDItemRef>& ref) {
  if (!ref) return host::ItemKind::Variable;
  if (auto* r = dynamic_cast<RefItemRef*>(ref.get())) return r->kind();
  return ref->Kind();
}

void RefItemRef::Init(const std::string& name, host::ItemKind kind) {
  rec_.add("IDDItemRef", "Init", {name, static_cast<int>(kind)});
  name_ = name;
  kind_ = kind;
}
std::string RefItemRef::Name() {
  rec_.add("IDDItemRef " + name_, "Name");
  return name_;
}
host::ItemKind RefItemRef::Kind() {
  rec_.add("IDDItemRef " + name_, "Kind");
  return kind_;
}

std::string RefItem::on() const { return "IDDItem " + refName(ref.lock()); }
Ptr<host::IDDItemRef> RefItem::ItemRef() {
  rec_.add(on(), "ItemRef");
  return ref.lock();
}
Ptr<host::IDDVariable> RefItem::AsVariable() {
  rec_.add(on(), "AsVariable");
  return variable.lock();
}
Ptr<host::IDDMethod> RefItem::AsMethod() {
  rec_.add(on(), "AsMethod");
  return method.lock();
}
Ptr<host::IDDItemArray> RefItem::AsItemArray() {
  rec_.add(on(), "AsItemArray");
  return array.lock();
}
Ptr<host::IDDCollection> RefItem::AsCollection() {
  rec_.add(on(), "AsCollection");
  return collection.lock();
}

Ptr<host::IDDItemRef> itemRefOf(const Ptr<host::IDDItem>& item) {
  if (!item) return nullptr;
  if (auto* view = dynamic_cast<RefItem*>(item.get())) return view->ref.lock();
  return item->ItemRef();
}
std::string itemName(const Ptr<host::IDDItem>& item) { return refName(itemRefOf(item)); }
ItemViews viewsOf(const Ptr<host::IDDItem>& item) {
  if (!item) return {};
  if (auto* view = dynamic_cast<RefItem*>(item.get()))
    return {view->variable.lock(), view->method.lock(), view->array.lock(), view->collection.lock()};
  return {item->AsVariable(), item->AsMethod(), item->AsItemArray(), item->AsCollection()};
}

void RefReferenceList::Add(const Ptr<host::IDDItemRef>& ref, std::int32_t flag, std::int32_t reserved) {
  rec_.add(on_, "Add", {refName(ref), flag, reserved});
  checked<RefItemRef>(ref, "IDDReferenceList::Add", "an item reference", Empty::Refused);
  entries.push_back({refName(ref), refKind(ref), flag, reserved});
}

void RefClassFlags::Flag(std::int32_t index, bool value) {
  rec_.add(on_, "Flag", {index, value});
  if (index < 0 || index >= static_cast<std::int32_t>(flags_.size()))
    throw host::HostError("class flag index out of range: " + std::to_string(index));
  flags_[static_cast<std::size_t>(index)] = value;
}

void RefEnumEntry::Value(std::int32_t v) {
  rec_.add("IDDEnumEntry", "Value", {v});
  value = v;
}
void RefEnumEntry::Description(const std::string& t) {
  rec_.add("IDDEnumEntry", "Description", {t});
  description = t;
}
std::string RefEnumEntry::Description() {
  rec_.add("IDDEnumEntry", "Description");
  return description.value_or("");
}
void RefEnumEntry::Help(const std::string& t) {
  rec_.add("IDDEnumEntry", "Help", {t});
  help = t;
}

void RefOutputStatus::OutputKind(std::int32_t kind) {
  rec_.add("IDDOutputStatus", "OutputKind", {kind});
  outputKind = kind;
}
void RefOutputStatus::Flag(std::int32_t index, bool value) {
  rec_.add("IDDOutputStatus", "Flag", {index, value});
  flags[index] = value;
}
void RefOutputClass::Add(const Ptr<host::IDDOutputStatus>& status) {
  rec_.add("IDDOutputClass", "Add");
  statuses.push_back(checked<RefOutputStatus>(status, "IDDOutputClass::Add", "an output status", Empty::Refused));
}
void RefStatusClass::Flag(std::int32_t index, bool value) {
  rec_.add("IDDStatusClass", "Flag", {index, value});
  flags[index] = value;
}
void RefStatusClass::OutputClass(const Ptr<host::IDDOutputClass>& o) {
  rec_.add("IDDStatusClass", "OutputClass");
  outputs = checked<RefOutputClass>(o, "IDDStatusClass::OutputClass", "an output class");
}

void RefBitEnumEntry::Value(std::int32_t bit) {
  rec_.add("IDDBitEnumEntry", "Value", {bit});
  value = bit;
}
void RefBitEnumEntry::Description(const std::string& t) {
  rec_.add("IDDBitEnumEntry", "Description", {t});
  description = t;
}
void RefBitEnumEntry::Help(const std::string& t) {
  rec_.add("IDDBitEnumEntry", "Help", {t});
  help = t;
}
void RefBitEnumEntry::ItemClass(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDBitEnumEntry", "ItemClass", {refName(ref)});
  checked<RefItemRef>(ref, "IDDBitEnumEntry::ItemClass", "an item reference");
  itemClassWritten = true;
}
void RefBitEnumEntry::Actions(const Ptr<host::IDDReferenceList>& list) {
  rec_.add("IDDBitEnumEntry", "Actions");
  checked<RefReferenceList>(list, "IDDBitEnumEntry::Actions", "a reference list");
  actionsWritten = true;
}
void RefBitEnumEntry::StatusClass(const Ptr<host::IDDStatusClass>& status) {
  rec_.add("IDDBitEnumEntry", "StatusClass", {status != nullptr});
  statusClass = checked<RefStatusClass>(status, "IDDBitEnumEntry::StatusClass", "a status class");
  statusClassWritten = true;
}

void RefIndexValueList::Add(std::int16_t index) {
  rec_.add("IDDIndexValueList", "Add", {index});
  values.push_back(index);
}

void RefVariableType::TypeCode(std::int32_t code) {
  rec_.add(on_, "TypeCode", {code});
  typeCode = code;
}
void RefVariableType::Size(std::int16_t s) {
  rec_.add(on_, "Size", {s});
  size = s;
}
void RefVariableType::ScalingFactor(double f) {
  rec_.add(on_, "ScalingFactor", {f});
  scalingFactor = f;
}
void RefVariableType::DisplayFormat(const std::string& f) {
  rec_.add(on_, "DisplayFormat", {f});
  displayFormat = f;
}
void RefVariableType::EditFormat(const std::string& f) {
  rec_.add(on_, "EditFormat", {f});
  editFormat = f;
}
void RefVariableType::RangeOption(std::int16_t o) {
  rec_.add(on_, "RangeOption", {o});
  rangeOption = o;
}
void RefVariableType::MinValue(std::int32_t index, double v) {
  rec_.add(on_, "MinValue", {index, v});
  minValue[index] = v;
}
void RefVariableType::MaxValue(std::int32_t index, double v) {
  rec_.add(on_, "MaxValue", {index, v});
  maxValue[index] = v;
}
void RefVariableType::HighestEnumValue(std::int32_t v) {
  rec_.add(on_, "HighestEnumValue", {v});
  highestEnumValue = v;
}
void RefVariableType::EnumEntry(std::int32_t value, const Ptr<host::IDDEnumEntry>& entry) {
  rec_.add(on_, "EnumEntry", {value});
  auto e = checked<RefEnumEntry>(entry, "IDDVariableType::EnumEntry", "an enumeration entry");
  for (auto& [v, old] : enumEntries)
    if (v == value) {
      old = e;
      return;
    }
  enumEntries.emplace_back(value, e);
}
Ptr<host::IDDEnumEntry> RefVariableType::EnumEntry(std::int32_t value) {
  rec_.add(on_, "EnumEntry", {value});
  for (auto& [v, e] : enumEntries)
    if (v == value) return e;
  return nullptr;
}
void RefVariableType::HighestBitValue(std::int32_t bit) {
  rec_.add(on_, "HighestBitValue", {bit});
  highestBitValue = bit;
}
void RefVariableType::BitEnumEntry(std::int32_t bit, const Ptr<host::IDDBitEnumEntry>& entry) {
  rec_.add(on_, "BitEnumEntry", {bit});
  auto e = checked<RefBitEnumEntry>(entry, "IDDVariableType::BitEnumEntry", "a bit enumeration entry");
  for (auto& [b, old] : bitEnumEntries)
    if (b == bit) {
      old = e;
      return;
    }
  bitEnumEntries.emplace_back(bit, e);
}
void RefVariableType::IndexedArray(const Ptr<host::IDDItemArray>& array) {
  auto* a = dynamic_cast<RefItemArray*>(array.get());
  rec_.add(on_, "IndexedArray", {a ? a->base.name() : ""});
  checked<RefItemArray>(array, "IDDVariableType::IndexedArray", "an item array");
  indexedArray = a ? a->base.name() : "";
  indexedArrayWritten = true;
}
void RefVariableType::IndexValues(const Ptr<host::IDDIndexValueList>& list) {
  rec_.add(on_, "IndexValues", {list != nullptr});
  indexValues = checked<RefIndexValueList>(list, "IDDVariableType::IndexValues", "an index value list");
}
Ptr<host::IDDIndexValueList> RefVariableType::IndexValues() {
  rec_.add(on_, "IndexValues");
  return indexValues;
}

// ---- variables ----

RefVariable::RefVariable(Host& h, Recorder& r) : base(r), host_(h), rec_(r) {
  // The host attaches a type object to every variable it creates.
  type = std::make_shared<RefVariableType>(r, "IDDVariableType");
}

host::Value RefVariable::Value() {
  rec_.add(on(), "Value");
  return host_.value(name());
}
void RefVariable::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDVariable", "ItemRef", {refName(ref)});
  base.ref = checked<RefItemRef>(ref, "IDDVariable::ItemRef", "an item reference");
  base.item->ref = ref;
  type->setOn("IDDVariableType " + name());
}
Ptr<host::IDDItem> RefVariable::AsItem() {
  rec_.add(on(), "AsItem");
  return asItem();
}
Ptr<host::IDDItem> RefVariable::asItem() {
  base.item->variable = shared_from_this();
  return base.item;
}
void RefVariable::Label(const std::string& text) {
  rec_.add(on(), "Label", {text});
  label = text;
}
void RefVariable::Help(const std::string& text) {
  rec_.add(on(), "Help", {text});
  help = text;
}
Ptr<host::IDDClassFlags> RefVariable::ClassFlags() {
  rec_.add(on(), "ClassFlags");
  return std::make_shared<RefClassFlags>(rec_, "IDDClassFlags " + name(), classFlags);
}
void RefVariable::Handling(std::int32_t index, bool value) {
  rec_.add(on(), "Handling", {index, value});
  if (index < 0 || index > 1) throw host::HostError("handling index out of range: " + std::to_string(index));
  handling[static_cast<std::size_t>(index)] = value;
}
Ptr<host::IDDVariableType> RefVariable::Type() {
  rec_.add(on(), "Type");
  return type;
}
void RefVariable::Type(const Ptr<host::IDDVariableType>& t) {
  rec_.add(on(), "Type", {t != nullptr});
  type = checked<RefVariableType>(t, "IDDVariable::Type", "a variable type", Empty::Refused);
  type->setOn("IDDVariableType " + name());
  typeReplaced = true;
}
void RefVariable::ConstantUnit(const std::string& text) {
  rec_.add(on(), "ConstantUnit", {text});
  constantUnit = text;
}
void RefVariable::setActions(const char* op, const Ptr<host::IDDReferenceList>& list) {
  rec_.add(on(), op);
  std::vector<std::string> names;
  if (auto l = checked<RefReferenceList>(list, (std::string("IDDVariable::") + op).c_str(), "a reference list"))
    for (const auto& e : l->entries) names.push_back(e.name);
  actions[op] = names;
}
void RefVariable::PreEditActions(const Ptr<host::IDDReferenceList>& l) { setActions("PreEditActions", l); }
void RefVariable::PostEditActions(const Ptr<host::IDDReferenceList>& l) { setActions("PostEditActions", l); }
void RefVariable::PreReadActions(const Ptr<host::IDDReferenceList>& l) { setActions("PreReadActions", l); }
void RefVariable::PostReadActions(const Ptr<host::IDDReferenceList>& l) { setActions("PostReadActions", l); }
void RefVariable::PostWriteActions(const Ptr<host::IDDReferenceList>& l) { setActions("PostWriteActions", l); }
void RefVariable::Valid(bool v) {
  rec_.add(on(), "Valid", {v});
  valid = v;
}
bool RefVariable::Valid() {
  rec_.add(on(), "Valid");
  return valid.value_or(hostValid);
}

// ---- item arrays and collections ----

void RefArrayElement::Index(std::int32_t i) {
  rec_.add("IDDArrayElement", "Index", {i});
  index = i;
}
std::int32_t RefArrayElement::Index() {
  rec_.add("IDDArrayElement", "Index");
  return index;
}
void RefArrayElement::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDArrayElement", "ItemRef", {refName(ref)});
  checked<RefItemRef>(ref, "IDDArrayElement::ItemRef", "an item reference");
  item = refName(ref);
  kind = refKind(ref);
}
void RefArrayElement::Description(const std::string& t) {
  rec_.add("IDDArrayElement", "Description", {t});
  description = t;
}
void RefArrayElement::Help(const std::string& t) {
  rec_.add("IDDArrayElement", "Help", {t});
  help = t;
}
void RefArrayElementList::Add(const Ptr<host::IDDArrayElement>& element, std::int32_t a, std::int32_t b) {
  rec_.add("IDDArrayElementList", "Add", {a, b});
  elements.push_back(checked<RefArrayElement>(element, "IDDArrayElementList::Add", "an array element", Empty::Refused));
}
std::int32_t RefArrayElementList::Count() {
  rec_.add("IDDArrayElementList", "Count");
  return static_cast<std::int32_t>(elements.size());
}
Ptr<host::IDDArrayElement> RefArrayElementList::Item(std::int32_t position) {
  rec_.add("IDDArrayElementList", "Item", {position});
  if (position < 0 || static_cast<std::size_t>(position) >= elements.size()) return nullptr;
  return elements[static_cast<std::size_t>(position)];
}

void RefItemArray::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDItemArray", "ItemRef", {refName(ref)});
  base.ref = checked<RefItemRef>(ref, "IDDItemArray::ItemRef", "an item reference");
  base.item->ref = ref;
}
Ptr<host::IDDItem> RefItemArray::AsItem() {
  rec_.add("IDDItemArray " + base.name(), "AsItem");
  base.item->array = shared_from_this();
  return base.item;
}
void RefItemArray::Label(const std::string& t) {
  rec_.add("IDDItemArray " + base.name(), "Label", {t});
  label = t;
}
void RefItemArray::Elements(const Ptr<host::IDDArrayElementList>& list) {
  rec_.add("IDDItemArray " + base.name(), "Elements", {list != nullptr});
  elements = checked<RefArrayElementList>(list, "IDDItemArray::Elements", "an array element list");
}
Ptr<host::IDDArrayElementList> RefItemArray::Elements() {
  rec_.add("IDDItemArray " + base.name(), "Elements");
  return elements;
}

void RefCollectionMember::Name(const std::string& n) {
  rec_.add("IDDCollectionMember", "Name", {n});
  name = n;
}
void RefCollectionMember::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDCollectionMember", "ItemRef", {refName(ref)});
  checked<RefItemRef>(ref, "IDDCollectionMember::ItemRef", "an item reference");
  item = refName(ref);
  kind = refKind(ref);
}
void RefCollectionMember::Description(const std::string& t) {
  rec_.add("IDDCollectionMember", "Description", {t});
  description = t;
}
void RefCollectionMember::Help(const std::string& t) {
  rec_.add("IDDCollectionMember", "Help", {t});
  help = t;
}
void RefCollectionMemberList::Add(const Ptr<host::IDDCollectionMember>& member) {
  rec_.add("IDDCollectionMemberList", "Add");
  members.push_back(
      checked<RefCollectionMember>(member, "IDDCollectionMemberList::Add", "a collection member", Empty::Refused));
}
void RefCollection::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDCollection", "ItemRef", {refName(ref)});
  base.ref = checked<RefItemRef>(ref, "IDDCollection::ItemRef", "an item reference");
  base.item->ref = ref;
}
Ptr<host::IDDItem> RefCollection::AsItem() {
  rec_.add("IDDCollection " + base.name(), "AsItem");
  base.item->collection = shared_from_this();
  return base.item;
}
void RefCollection::Label(const std::string& t) {
  rec_.add("IDDCollection " + base.name(), "Label", {t});
  label = t;
}
void RefCollection::Members(const Ptr<host::IDDCollectionMemberList>& list) {
  rec_.add("IDDCollection " + base.name(), "Members", {list != nullptr});
  members = checked<RefCollectionMemberList>(list, "IDDCollection::Members", "a collection member list");
}
Ptr<host::IDDCollectionMemberList> RefCollection::Members() {
  rec_.add("IDDCollection " + base.name(), "Members");
  return members;
}

void RefMethod::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDMethod", "ItemRef", {refName(ref)});
  base.ref = checked<RefItemRef>(ref, "IDDMethod::ItemRef", "an item reference");
  base.item->ref = ref;
}
Ptr<host::IDDItem> RefMethod::AsItem() {
  rec_.add("IDDMethod " + base.name(), "AsItem");
  base.item->method = shared_from_this();
  return base.item;
}
void RefMethodClassFlags::Flag(std::int32_t index, bool value) {
  rec_.add(on_, "Flag", {index, value});
  if (index < 0 || index >= static_cast<std::int32_t>(flags_.size()))
    throw host::HostError("method class flag index out of range: " + std::to_string(index));
  flags_[static_cast<std::size_t>(index)] = value;
}
void RefMethod::Label(const std::string& t) {
  rec_.add(on(), "Label", {t});
  label = t;
}
void RefMethod::Help(const std::string& t) {
  rec_.add(on(), "Help", {t});
  help = t;
}
Ptr<host::IDDMethodClassFlags> RefMethod::ClassFlags() {
  rec_.add(on(), "ClassFlags");
  return std::make_shared<RefMethodClassFlags>(rec_, "IDDMethodClassFlags " + base.name(), classFlags);
}
void RefMethod::Valid(bool v) {
  rec_.add("IDDMethod " + base.name(), "Valid", {v});
  valid = v;
}
bool RefMethod::Valid() {
  rec_.add("IDDMethod " + base.name(), "Valid");
  return valid.value_or(hostValid);
}

std::optional<RefTarget> targetOf(const Ptr<host::IDDItemRef>& ref) {
  if (!ref) return std::nullopt;
  return RefTarget{refName(ref), refKind(ref)};
}

namespace {
json refArg(const Ptr<host::IDDItemRef>& ref) {
  if (!ref) return nullptr;
  return json::array({refName(ref), static_cast<int>(refKind(ref))});
}

// Binds a typed object to its reference and generic view.
template <class T>
void bind(Recorder& rec, const char* kind, T& obj, const Ptr<host::IDDItemRef>& ref) {
  rec.add(kind, "ItemRef", {refName(ref)});
  obj.base.ref = checked<RefItemRef>(ref, (std::string(kind) + "::ItemRef").c_str(), "an item reference");
  obj.base.item->ref = ref;
}
}  // namespace

// ---- commands ----

void RefDataItem::Mask(std::int32_t v) {
  rec_.add("IDDDataItem", "Mask", {v});
  mask = v;
}
void RefDataItem::IsIndex(bool v) {
  rec_.add("IDDDataItem", "IsIndex", {v});
  isIndex = v;
}
void RefDataItem::IsInfo(bool v) {
  rec_.add("IDDDataItem", "IsInfo", {v});
  isInfo = v;
}
void RefDataItem::Kind(std::int32_t v) {
  rec_.add("IDDDataItem", "Kind", {v});
  kind = v;
}
void RefDataItem::Constant(std::int16_t v) {
  rec_.add("IDDDataItem", "Constant", {v});
  constant = v;
}
void RefDataItem::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDDataItem", "ItemRef", json::array({refArg(ref)}));
  checked<RefItemRef>(ref, "IDDDataItem::ItemRef", "an item reference");
  itemRefWritten = true;
  itemRef = targetOf(ref);
}
void RefDataItemList::Add(const Ptr<host::IDDDataItem>& item, std::int32_t before, std::int32_t after) {
  rec_.add("IDDDataItemList", "Add", {before, after});
  auto data = checked<RefDataItem>(item, "IDDDataItemList::Add", "a data item", Empty::Refused);
  if (before == 1)
    items.insert(items.begin(), data);
  else
    items.push_back(data);
}
void RefTransaction::Number(std::int32_t v) {
  rec_.add("IDDTransaction", "Number", {v});
  number = v;
}
Ptr<host::IDDDataItemList> RefTransaction::Request() {
  rec_.add("IDDTransaction", "Request");
  return request;
}
void RefTransaction::Request(const Ptr<host::IDDDataItemList>& list) {
  rec_.add("IDDTransaction", "Request", {list != nullptr});
  request = checked<RefDataItemList>(list, "IDDTransaction::Request", "a data item list");
}
Ptr<host::IDDDataItemList> RefTransaction::Reply() {
  rec_.add("IDDTransaction", "Reply");
  return reply;
}
void RefTransaction::Reply(const Ptr<host::IDDDataItemList>& list) {
  rec_.add("IDDTransaction", "Reply", {list != nullptr});
  reply = checked<RefDataItemList>(list, "IDDTransaction::Reply", "a data item list");
}
void RefTransactionList::Add(const Ptr<host::IDDTransaction>& t) {
  rec_.add("IDDTransactionList", "Add");
  transactions.push_back(checked<RefTransaction>(t, "IDDTransactionList::Add", "a transaction", Empty::Refused));
}
void RefResponseCode::Code(std::int32_t v) {
  rec_.add("IDDResponseCode", "Code", {v});
  code = v;
}
void RefResponseCode::Description(const std::string& t) {
  rec_.add("IDDResponseCode", "Description", {t});
  description = t;
}
void RefResponseCode::Help(const std::string& t) {
  rec_.add("IDDResponseCode", "Help", {t});
  help = t;
}
void RefResponseCode::Type(std::int32_t v) {
  rec_.add("IDDResponseCode", "Type", {v});
  type = v;
}
void RefResponseCodeList::Add(const Ptr<host::IDDResponseCode>& c) {
  rec_.add("IDDResponseCodeList", "Add");
  codes.push_back(checked<RefResponseCode>(c, "IDDResponseCodeList::Add", "a response code", Empty::Refused));
}
void RefCommand::Number(std::int32_t v) {
  rec_.add(on(), "Number", {v});
  number = v;
}
Ptr<host::IDDTransactionList> RefCommand::Transactions() {
  rec_.add(on(), "Transactions");
  return transactions;
}
Ptr<host::IDDResponseCodeList> RefCommand::ResponseCodes() {
  rec_.add(on(), "ResponseCodes");
  return responseCodes;
}
void RefCommand::ResponseCodes(const Ptr<host::IDDResponseCodeList>& list) {
  rec_.add(on(), "ResponseCodes", {list != nullptr});
  responseCodes = checked<RefResponseCodeList>(list, "IDDCommand::ResponseCodes", "a response code list");
}
void RefCommand::ItemRef(const Ptr<host::IDDItemRef>& ref) { bind(rec_, "IDDCommand", *this, ref); }
void RefCommand::Operation(std::int32_t v) {
  rec_.add(on(), "Operation", {v});
  operation = v;
}
Ptr<host::IDDItem> RefCommand::AsItem() {
  rec_.add(on(), "AsItem");
  base.item->command = shared_from_this();
  return base.item;
}

// ---- menus ----

void RefMenuItem::ItemRef(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDMenuItem", "ItemRef", json::array({refArg(ref)}));
  checked<RefItemRef>(ref, "IDDMenuItem::ItemRef", "an item reference");
  itemRefWritten = true;
  itemRef = targetOf(ref);
}
void RefMenuItem::Qualifier(std::int32_t code, bool value) {
  rec_.add("IDDMenuItem", "Qualifier", {code, value});
  qualifiers[code] = value;
}
void RefMenuItemList::Add(const Ptr<host::IDDMenuItem>& item, std::int32_t before, std::int32_t after) {
  rec_.add("IDDMenuItemList", "Add", {before, after});
  auto entry = checked<RefMenuItem>(item, "IDDMenuItemList::Add", "a menu item", Empty::Refused);
  if (before == 1)
    items.insert(items.begin(), entry);
  else
    items.push_back(entry);
}
Ptr<host::IDDMenuItemList> RefMenu::Items() {
  rec_.add(on(), "Items");
  return items;
}
void RefMenu::Items(const Ptr<host::IDDMenuItemList>& list) {
  rec_.add(on(), "Items", {list != nullptr});
  items = checked<RefMenuItemList>(list, "IDDMenu::Items", "a menu item list");
}
void RefMenu::Label(const std::string& t) {
  rec_.add(on(), "Label", {t});
  label = t;
}
void RefMenu::ItemRef(const Ptr<host::IDDItemRef>& ref) { bind(rec_, "IDDMenu", *this, ref); }
Ptr<host::IDDItem> RefMenu::AsItem() {
  rec_.add(on(), "AsItem");
  base.item->menu = shared_from_this();
  return base.item;
}

// ---- relations ----

void RefRelationItemList::Add(const Ptr<host::IDDItemRef>& ref) {
  rec_.add("IDDRelationItemList", "Add", json::array({refArg(ref)}));
  checked<RefItemRef>(ref, "IDDRelationItemList::Add", "an item reference");
  items.push_back(targetOf(ref));
}
void RefRefreshRelation::ItemRef(const Ptr<host::IDDItemRef>& ref) { bind(rec_, "IDDRefreshRelation", *this, ref); }
Ptr<host::IDDItem> RefRefreshRelation::AsItem() {
  rec_.add(on(), "AsItem");
  base.item->refresh = shared_from_this();
  return base.item;
}
void RefRefreshRelation::RefreshedItems(const Ptr<host::IDDRelationItemList>& list) {
  rec_.add(on(), "RefreshedItems", {list != nullptr});
  refreshed = checked<RefRelationItemList>(list, "IDDRefreshRelation::RefreshedItems", "a relation item list");
}
Ptr<host::IDDRelationItemList> RefRefreshRelation::RefreshedItems() {
  rec_.add(on(), "RefreshedItems");
  return refreshed;
}
void RefRefreshRelation::TriggerItems(const Ptr<host::IDDRelationItemList>& list) {
  rec_.add(on(), "TriggerItems", {list != nullptr});
  triggers = checked<RefRelationItemList>(list, "IDDRefreshRelation::TriggerItems", "a relation item list");
}
Ptr<host::IDDRelationItemList> RefRefreshRelation::TriggerItems() {
  rec_.add(on(), "TriggerItems");
  return triggers;
}
void RefUnitRelation::ItemRef(const Ptr<host::IDDItemRef>& ref) { bind(rec_, "IDDUnitRelation", *this, ref); }
Ptr<host::IDDItem> RefUnitRelation::AsItem() {
  rec_.add(on(), "AsItem");
  base.item->unit = shared_from_this();
  return base.item;
}
void RefUnitRelation::UnitVariable(const Ptr<host::IDDItemRef>& ref) {
  rec_.add(on(), "UnitVariable", json::array({refArg(ref)}));
  checked<RefItemRef>(ref, "IDDUnitRelation::UnitVariable", "an item reference");
  unitVariableWritten = true;
  unitVariable = targetOf(ref);
}
void RefUnitRelation::UnitItems(const Ptr<host::IDDRelationItemList>& list) {
  rec_.add(on(), "UnitItems", {list != nullptr});
  unitItems = checked<RefRelationItemList>(list, "IDDUnitRelation::UnitItems", "a relation item list");
}
Ptr<host::IDDRelationItemList> RefUnitRelation::UnitItems() {
  rec_.add(on(), "UnitItems");
  return unitItems;
}

// ---- objects of method runs ----

std::int32_t RefObjectCollection::Count() {
  rec_.add("IDDObjectCollection", "Count");
  return 0;
}

void RefByteBuffer::Size(std::int32_t size) {
  rec_.add("IDDByteBuffer", "Size", {size});
  bytes.assign(static_cast<std::size_t>(size < 0 ? 0 : size), 0);
}
std::uint8_t RefByteBuffer::ByteAt(std::int32_t index) {
  rec_.add("IDDByteBuffer", "ByteAt", {index});
  return index >= 0 && static_cast<std::size_t>(index) < bytes.size() ? bytes[static_cast<std::size_t>(index)] : 0;
}

json collectionArg(const Ptr<host::IDDObjectCollection>& list) {
  if (!list) return nullptr;
  if (!dynamic_cast<RefObjectCollection*>(list.get())) return "not a host object";
  return json::array();  // the host's collection holds no elements
}

json bufferArg(const Ptr<host::IDDByteBuffer>& buffer) {
  if (!buffer) return nullptr;
  auto* b = dynamic_cast<RefByteBuffer*>(buffer.get());
  if (!b) return "not a host object";
  return b->bytes;
}

}  // namespace qvr::refhost
