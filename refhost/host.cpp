#include "refhost/host.hpp"

namespace qvr::refhost {

namespace {

class ItemList final : public host::IDDItemList {
 public:
  explicit ItemList(Host& h) : h_(h) {}
  void Add(const Ptr<host::IDDItem>& item) override {
    h_.recorder.add("IDDItemList", "Add", {itemName(item)});
    h_.addItem(item);
  }
  Ptr<host::IDDItem> Item(const Ptr<host::IDDItemRef>& ref) override {
    h_.recorder.add("IDDItemList", "Item", {refName(ref)});
    const std::string name = refName(ref);
    for (const auto& item : h_.items())
      if (itemName(item) == name && refKind(itemRefOf(item)) == refKind(ref)) return item;
    return nullptr;
  }

 private:
  Host& h_;
};

class RefErrorLog final : public host::IDDErrorLog {
 public:
  explicit RefErrorLog(Host& h) : h_(h) {}
  void LogError(const std::string& text) override {
    h_.recorder.add("IDDErrorLog", "LogError", {text});
    h_.errors.push_back(text);
  }

 private:
  Host& h_;
};

class ComponentModel final : public host::IComponentModel {
 public:
  explicit ComponentModel(Host& h)
      : h_(h), items_(std::make_shared<ItemList>(h)), log_(std::make_shared<RefErrorLog>(h)) {}
  Ptr<host::IDDItemList> Items() override {
    h_.recorder.add("IComponentModel", "Items");
    return items_;
  }
  Ptr<host::IDDErrorLog> ErrorLog() override {
    h_.recorder.add("IComponentModel", "ErrorLog");
    return log_;
  }
  Ptr<host::IDDMethodContext> GetMethodContext(const Ptr<host::IDDItem>& obj, const std::string& name) override;

 private:
  Host& h_;
  Ptr<host::IDDItemList> items_;
  Ptr<host::IDDErrorLog> log_;
};

Ptr<host::IDDMethodContext> ComponentModel::GetMethodContext(const Ptr<host::IDDItem>&, const std::string& name) {
  h_.recorder.add("IComponentModel", "GetMethodContext", {name});
  return newMethodContext(h_, name);
}

class Kernel final : public host::IKernel {
 public:
  explicit Kernel(Host& h) : h_(h) {}
  Ptr<host::IDDVariable> GetVariable(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = refName(ref);
    h_.recorder.add("IKernel", "GetVariable", {name});
    if (h_.missing.count(name)) return nullptr;
    auto var = h_.variable(name);
    if (var) h_.ensureComputed(var);
    return var;
  }
  Ptr<host::IDDItemArray> GetItemArray(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = refName(ref);
    h_.recorder.add("IKernel", "GetItemArray", {name});
    if (h_.missing.count(name)) return nullptr;
    auto array = h_.itemArray(name);
    if (array) h_.ensureComputed(array);
    return array;
  }
  Ptr<host::IDDCollection> GetCollection(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = refName(ref);
    h_.recorder.add("IKernel", "GetCollection", {name});
    if (h_.missing.count(name)) return nullptr;
    auto collection = h_.collection(name);
    if (collection) h_.ensureComputed(collection);
    return collection;
  }
  Ptr<host::IDDMethod> GetMethod(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = refName(ref);
    h_.recorder.add("IKernel", "GetMethod", {name});
    return h_.missing.count(name) ? nullptr : h_.method(name);
  }
  Ptr<host::IDDItem> GetArrayElement(const Ptr<host::IDDItemArray>& array, std::int32_t index) override {
    auto* a = dynamic_cast<RefItemArray*>(array.get());
    h_.recorder.add("IKernel", "GetArrayElement", {a ? a->base.name() : "", index});
    if (!a) return nullptr;
    h_.ensureComputed(std::static_pointer_cast<RefItemArray>(a->shared_from_this()));
    if (!a->elements || h_.droppedElements.count({a->base.name(), index})) return nullptr;
    for (const auto& e : a->elements->elements)
      if (e && e->index == index) return itemFor(e->item, e->kind);
    return nullptr;
  }
  Ptr<host::IDDItem> GetCollectionMember(const Ptr<host::IDDCollection>& collection,
                                         const std::string& member) override {
    auto* c = dynamic_cast<RefCollection*>(collection.get());
    h_.recorder.add("IKernel", "GetCollectionMember", {c ? c->base.name() : "", member});
    if (!c) return nullptr;
    h_.ensureComputed(std::static_pointer_cast<RefCollection>(c->shared_from_this()));
    if (!c->members || h_.droppedMembers.count({c->base.name(), member})) return nullptr;
    for (const auto& m : c->members->members)
      if (m && m->name == member) return itemFor(m->item, m->kind);
    return nullptr;
  }

 private:
  Ptr<host::IDDItem> itemFor(const std::string& name, host::ItemKind kind) {
    for (const auto& item : h_.items())
      if (itemName(item) == name && refKind(itemRefOf(item)) == kind) return item;
    if (kind == host::ItemKind::Variable)
      if (auto v = h_.variable(name)) return v->asItem();
    return nullptr;
  }
  Host& h_;
};

// Every object the component asks for is recorded as made.
class Factory final : public host::IHostObjectFactory {
 public:
  explicit Factory(Host& h) : h_(h), r_(h.recorder) {}
  Ptr<host::IDDItemRef> NewItemRef() override { return made("NewItemRef", std::make_shared<RefItemRef>(r_)); }
  Ptr<host::IDDVariable> NewVariable() override { return made("NewVariable", std::make_shared<RefVariable>(h_, r_)); }
  Ptr<host::IDDCommand> NewCommand() override { return made("NewCommand", std::make_shared<RefCommand>(r_)); }
  Ptr<host::IDDMenu> NewMenu() override { return made("NewMenu", std::make_shared<RefMenu>(r_)); }
  Ptr<host::IDDMethod> NewMethod() override { return made("NewMethod", std::make_shared<RefMethod>(r_)); }
  Ptr<host::IDDRefreshRelation> NewRefreshRelation() override {
    return made("NewRefreshRelation", std::make_shared<RefRefreshRelation>(r_));
  }
  Ptr<host::IDDUnitRelation> NewUnitRelation() override {
    return made("NewUnitRelation", std::make_shared<RefUnitRelation>(r_));
  }
  Ptr<host::IDDItemArray> NewItemArray() override { return made("NewItemArray", std::make_shared<RefItemArray>(r_)); }
  Ptr<host::IDDCollection> NewCollection() override {
    return made("NewCollection", std::make_shared<RefCollection>(r_));
  }
  Ptr<host::IDDVariableType> NewVariableType() override {
    return made("NewVariableType", std::make_shared<RefVariableType>(r_, "IDDVariableType"));
  }
  Ptr<host::IDDEnumEntry> NewEnumEntry() override { return made("NewEnumEntry", std::make_shared<RefEnumEntry>(r_)); }
  Ptr<host::IDDBitEnumEntry> NewBitEnumEntry() override {
    return made("NewBitEnumEntry", std::make_shared<RefBitEnumEntry>(r_));
  }
  Ptr<host::IDDStatusClass> NewStatusClass() override {
    return made("NewStatusClass", std::make_shared<RefStatusClass>(r_));
  }
  Ptr<host::IDDOutputClass> NewOutputClass() override {
    return made("NewOutputClass", std::make_shared<RefOutputClass>(r_));
  }
  Ptr<host::IDDOutputStatus> NewOutputStatus() override {
    return made("NewOutputStatus", std::make_shared<RefOutputStatus>(r_));
  }
  Ptr<host::IDDReferenceList> NewReferenceList() override {
    return made("NewReferenceList", std::make_shared<RefReferenceList>(r_, "IDDReferenceList"));
  }
  Ptr<host::IDDIndexValueList> NewIndexValueList() override {
    return made("NewIndexValueList", std::make_shared<RefIndexValueList>(r_));
  }
  Ptr<host::IDDArrayElementList> NewArrayElementList() override {
    return made("NewArrayElementList", std::make_shared<RefArrayElementList>(r_));
  }
  Ptr<host::IDDArrayElement> NewArrayElement() override {
    return made("NewArrayElement", std::make_shared<RefArrayElement>(r_));
  }
  Ptr<host::IDDCollectionMemberList> NewCollectionMemberList() override {
    return made("NewCollectionMemberList", std::make_shared<RefCollectionMemberList>(r_));
  }
  Ptr<host::IDDCollectionMember> NewCollectionMember() override {
    return made("NewCollectionMember", std::make_shared<RefCollectionMember>(r_));
  }
  Ptr<host::IDDObjectCollection> NewObjectCollection() override {
    return made("NewObjectCollection", std::make_shared<RefObjectCollection>(r_));
  }
  Ptr<host::IDDByteBuffer> NewByteBuffer() override {
    return made("NewByteBuffer", std::make_shared<RefByteBuffer>(r_));
  }
  Ptr<host::IDDTransaction> NewTransaction() override {
    return made("NewTransaction", std::make_shared<RefTransaction>(r_));
  }
  Ptr<host::IDDDataItemList> NewDataItemList() override {
    return made("NewDataItemList", std::make_shared<RefDataItemList>(r_));
  }
  Ptr<host::IDDDataItem> NewDataItem() override { return made("NewDataItem", std::make_shared<RefDataItem>(r_)); }
  Ptr<host::IDDResponseCodeList> NewResponseCodeList() override {
    return made("NewResponseCodeList", std::make_shared<RefResponseCodeList>(r_));
  }
  Ptr<host::IDDResponseCode> NewResponseCode() override {
    return made("NewResponseCode", std::make_shared<RefResponseCode>(r_));
  }
  Ptr<host::IDDRelationItemList> NewRelationItemList() override {
    return made("NewRelationItemList", std::make_shared<RefRelationItemList>(r_));
  }
  Ptr<host::IDDMenuItemList> NewMenuItemList() override {
    return made("NewMenuItemList", std::make_shared<RefMenuItemList>(r_));
  }
  Ptr<host::IDDMenuItem> NewMenuItem() override { return made("NewMenuItem", std::make_shared<RefMenuItem>(r_)); }

 private:
  template <class T>
  Ptr<T> made(const char* op, Ptr<T> object) {
    r_.add("IHostObjectFactory", op);
    return object;
  }
  Host& h_;
  Recorder& r_;
};

}  // namespace

Host::Host()
    : commandList(std::make_shared<RefReferenceList>(recorder, "CommandList")),
      relationList(std::make_shared<RefReferenceList>(recorder, "RelationList")),
      kernel_(std::make_shared<Kernel>(*this)),
      model_(std::make_shared<ComponentModel>(*this)),
      factory_(std::make_unique<Factory>(*this)) {}

Host::~Host() = default;

void Host::forgetDeviceValues() {
  for (const auto& name : fromDevice_) values_.erase(name);
  fromDevice_.clear();
}

host::Value Host::value(const std::string& name) const {
  if (reads_) reads_->insert(name);
  if (overlay_)
    if (auto it = overlay_->find(name); it != overlay_->end()) return it->second;
  auto it = values_.find(name);
  return it == values_.end() ? host::Value(std::int64_t{0}) : it->second;
}

void Host::initAll(host::IDDDataModel& model) {
  model_ptr_ = &model;
  model.InitVariables(model_, commandList, relationList);
  model.InitCommands(model_, commandList, relationList);
  model.InitMenus(model_, commandList, relationList);
  model.InitMethods(model_, commandList, relationList);
  model.InitRelations(model_, commandList, relationList);
  model.InitArrays(model_, commandList, relationList);
  model.InitCollections(model_, commandList, relationList);
  model.InitEditDisplays(model_, commandList, relationList);
}

void Host::addItem(const Ptr<host::IDDItem>& item) {
  if (!item) throw host::HostError("Items.Add: empty item");
  items_.push_back(item);
  const std::string name = itemName(item);
  const ItemViews views = viewsOf(item);
  if (auto v = views.variable) {
    variables_[name] = std::dynamic_pointer_cast<RefVariable>(v);
    variablesDeclared_ = true;
  } else if (auto a = views.array) {
    arrays_[name] = std::dynamic_pointer_cast<RefItemArray>(a);
  } else if (auto c = views.collection) {
    collections_[name] = std::dynamic_pointer_cast<RefCollection>(c);
  } else if (auto m = views.method) {
    methods_[name] = std::dynamic_pointer_cast<RefMethod>(m);
  } else if (auto* view = dynamic_cast<RefItem*>(item.get())) {
    generic_[name].push_back(view);
    // The generic view holds its typed object weakly; the host keeps it.
    for (auto typed : {std::shared_ptr<void>(view->command.lock()), std::shared_ptr<void>(view->menu.lock()),
                       std::shared_ptr<void>(view->refresh.lock()), std::shared_ptr<void>(view->unit.lock())})
      if (typed) kept_.push_back(typed);
  }
}

Ptr<RefVariable> Host::variable(const std::string& name) {
  auto it = variables_.find(name);
  if (it != variables_.end()) return it->second;
  if (variablesDeclared_) return nullptr;  // not a declared variable
  auto var = std::make_shared<RefVariable>(*this, recorder);
  auto ref = std::make_shared<RefItemRef>(recorder);
  {
    Recorder::Pause pause(recorder);
    ref->Init(name, host::ItemKind::Variable);
    var->ItemRef(ref);
  }
  variables_[name] = var;
  return var;
}

Ptr<RefItemArray> Host::itemArray(const std::string& name) {
  auto it = arrays_.find(name);
  return it == arrays_.end() ? nullptr : it->second;
}
Ptr<RefCollection> Host::collection(const std::string& name) {
  auto it = collections_.find(name);
  return it == collections_.end() ? nullptr : it->second;
}
Ptr<RefMethod> Host::method(const std::string& name) {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : it->second;
}

Ptr<RefItemArray> Host::addItemArray(const std::string& name,
                                     const std::vector<std::pair<std::int32_t, std::string>>& elements) {
  Recorder::Pause pause(recorder);
  auto array = std::make_shared<RefItemArray>(recorder);
  auto ref = std::make_shared<RefItemRef>(recorder);
  ref->Init(name, host::ItemKind::ItemArray);
  array->ItemRef(ref);
  array->elements = std::make_shared<RefArrayElementList>(recorder);
  for (const auto& [index, item] : elements) {
    auto e = std::make_shared<RefArrayElement>(recorder);
    e->index = index;
    e->item = item;
    array->elements->elements.push_back(e);
  }
  array->computed = true;
  arrays_[name] = array;
  return array;
}

void Host::ensureComputed(const Ptr<RefVariable>& var) {
  if (!model_ptr_ || var->computed) return;
  var->computed = true;
  Recorder::Pause pause(recorder);
  Ptr<host::IDDVariable> obj = var;
  // The host's own preparation: a failure here is not the caller's failure;
  // the caller's own reads report what they miss.
  try {
    model_ptr_->ComputeVarAttrs(kernel_, model_, var->name(), obj);
  } catch (const std::exception&) {
  }
}

void Host::ensureComputed(const Ptr<RefCollection>& collection) {
  if (!model_ptr_ || collection->computed) return;
  collection->computed = true;
  Recorder::Pause pause(recorder);
  Ptr<host::IDDCollection> obj = collection;
  try {
    model_ptr_->ComputeCollectionAttrs(kernel_, model_, collection->base.name(), obj);
  } catch (const std::exception&) {
  }
}

namespace {
// The typed object of the first generic item of that name: through the
// index when its name is still the one it was declared with, else by a
// walk over every item.
template <class T>
Ptr<T> typed(const std::map<std::string, std::vector<RefItem*>, std::less<>>& index,
             const std::vector<Ptr<host::IDDItem>>& items, const std::string& name, std::weak_ptr<T> RefItem::*view) {
  if (auto it = index.find(name); it != index.end())
    for (auto* ref : it->second)
      if (refName(ref->ref.lock()) == name)
        if (auto p = (ref->*view).lock()) return p;
  for (const auto& item : items) {
    auto* ref = dynamic_cast<RefItem*>(item.get());
    if (ref && refName(ref->ref.lock()) == name)
      if (auto p = (ref->*view).lock()) return p;
  }
  return nullptr;
}
}  // namespace

Ptr<RefCommand> Host::command(const std::string& name) const {
  return typed(generic_, items_, name, &RefItem::command);
}
Ptr<RefMenu> Host::menu(const std::string& name) const { return typed(generic_, items_, name, &RefItem::menu); }
Ptr<RefRefreshRelation> Host::refreshRelation(const std::string& name) const {
  return typed(generic_, items_, name, &RefItem::refresh);
}
Ptr<RefUnitRelation> Host::unitRelation(const std::string& name) const {
  return typed(generic_, items_, name, &RefItem::unit);
}

void Host::ensureComputed(const Ptr<RefItemArray>& array) {
  if (!model_ptr_ || array->computed) return;
  array->computed = true;
  Recorder::Pause pause(recorder);
  Ptr<host::IDDItemArray> obj = array;
  try {
    model_ptr_->ComputeArrayAttrs(kernel_, model_, array->base.name(), obj);
  } catch (const std::exception&) {
  }
}

}  // namespace qvr::refhost
