#include "refhost/host.hpp"

#include <type_traits>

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
    checked<RefItemRef>(ref, "IDDItemList::Item", "an item reference", Empty::Refused);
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

Ptr<host::IDDMethodContext> ComponentModel::GetMethodContext(const Ptr<host::IDDItem>& obj, const std::string& name) {
  h_.recorder.add("IComponentModel", "GetMethodContext", {name});
  checked<RefItem>(obj, "IComponentModel::GetMethodContext", "an item");
  return newMethodContext(h_, name);
}

class Kernel final : public host::IKernel {
 public:
  explicit Kernel(Host& h) : h_(h) {}
  Ptr<host::IDDVariable> GetVariable(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = looked(ref, "GetVariable");
    if (h_.missing.count(name)) return nullptr;
    auto var = h_.variable(name);
    if (var) h_.ensureComputed(var);
    return var;
  }
  Ptr<host::IDDItemArray> GetItemArray(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = looked(ref, "GetItemArray");
    if (h_.missing.count(name)) return nullptr;
    auto array = h_.itemArray(name);
    if (array) h_.ensureComputed(array);
    return array;
  }
  Ptr<host::IDDCollection> GetCollection(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = looked(ref, "GetCollection");
    if (h_.missing.count(name)) return nullptr;
    auto collection = h_.collection(name);
    if (collection) h_.ensureComputed(collection);
    return collection;
  }
  Ptr<host::IDDMethod> GetMethod(const Ptr<host::IDDItemRef>& ref) override {
    const std::string name = looked(ref, "GetMethod");
    return h_.missing.count(name) ? nullptr : h_.method(name);
  }
  Ptr<host::IDDItem> GetArrayElement(const Ptr<host::IDDItemArray>& array, std::int32_t index) override {
    auto* named = dynamic_cast<RefItemArray*>(array.get());
    h_.recorder.add("IKernel", "GetArrayElement", {named ? named->base.name() : "", index});
    auto a = checked<RefItemArray>(array, "IKernel::GetArrayElement", "an item array", Empty::Refused);
    h_.ensureComputed(a);
    if (!a->elements || h_.droppedElements.count({a->base.name(), index})) return nullptr;
    for (const auto& e : a->elements->elements)
      if (e && e->index == index) return itemFor(e->item, e->kind);
    return nullptr;
  }
  Ptr<host::IDDItem> GetCollectionMember(const Ptr<host::IDDCollection>& collection,
                                         const std::string& member) override {
    auto* named = dynamic_cast<RefCollection*>(collection.get());
    h_.recorder.add("IKernel", "GetCollectionMember", {named ? named->base.name() : "", member});
    auto c = checked<RefCollection>(collection, "IKernel::GetCollectionMember", "a collection", Empty::Refused);
    h_.ensureComputed(c);
    if (!c->members || h_.droppedMembers.count({c->base.name(), member})) return nullptr;
    for (const auto& m : c->members->members)
      if (m && m->name == member) return itemFor(m->item, m->kind);
    return nullptr;
  }

 private:
  // Records a look-up by reference and gives the name it looks up.
  std::string looked(const Ptr<host::IDDItemRef>& ref, const char* op) {
    const std::string name = refName(ref);
    h_.recorder.add("IKernel", op, {name});
    checked<RefItemRef>(ref, (std::string("IKernel::") + op).c_str(), "an item reference", Empty::Refused);
    return name;
  }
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
#define QVR_CLASS(Name) \
  Ptr<host::IDD##Name> New##Name() override { return made<Ref##Name>("New" #Name, "IDD" #Name); }
#include "host/operations.def"

 private:
  // A new RefName; objects that name themselves in the record start as the
  // kind (IDDVariableType, IDDReferenceList).
  template <class T>
  Ptr<T> made(const char* op, const char* kind) {
    r_.add("IHostObjectFactory", op);
    if constexpr (std::is_constructible_v<T, Host&, Recorder&>)
      return std::make_shared<T>(h_, r_);
    else if constexpr (std::is_constructible_v<T, Recorder&, std::string>)
      return std::make_shared<T>(r_, kind);
    else
      return std::make_shared<T>(r_);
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
  auto view = checked<RefItem>(item, "IDDItemList::Add", "an item", Empty::Refused);
  items_.push_back(item);
  const std::string name = itemName(item);
  if (auto v = view->variable.lock()) {
    variables_[name] = v;
    variablesDeclared_ = true;
  } else if (auto a = view->array.lock()) {
    arrays_[name] = a;
  } else if (auto c = view->collection.lock()) {
    collections_[name] = c;
  } else if (auto m = view->method.lock()) {
    methods_[name] = m;
  } else {
    generic_[name].push_back(view.get());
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

// The host's own preparation of an item it is asked for: the component
// computes it (unrecorded), once. The look-up still answers with the item
// as far as it was computed; a failure is kept for whoever asked.
template <class Obj, class Compute>
void Host::prepare(Obj& obj, const std::string& name, Compute compute) {
  if (!model_ptr_ || obj.computed) return;
  obj.computed = true;
  Recorder::Pause pause(recorder);
  try {
    compute();
  } catch (const std::exception& e) {
    preparationFailures.push_back("computing " + name + ": " + e.what());
  }
}

void Host::ensureComputed(const Ptr<RefVariable>& var) {
  prepare(*var, var->name(), [&] {
    Ptr<host::IDDVariable> obj = var;
    model_ptr_->ComputeVarAttrs(kernel_, model_, var->name(), obj);
  });
}

void Host::ensureComputed(const Ptr<RefCollection>& collection) {
  prepare(*collection, collection->base.name(), [&] {
    Ptr<host::IDDCollection> obj = collection;
    model_ptr_->ComputeCollectionAttrs(kernel_, model_, collection->base.name(), obj);
  });
}

void Host::ensureComputed(const Ptr<RefItemArray>& array) {
  prepare(*array, array->base.name(), [&] {
    Ptr<host::IDDItemArray> obj = array;
    model_ptr_->ComputeArrayAttrs(kernel_, model_, array->base.name(), obj);
  });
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

}  // namespace qvr::refhost
