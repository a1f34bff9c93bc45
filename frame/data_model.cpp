#include "frame/data_model.hpp"

#include <optional>

#include "commands/commands.hpp"
#include "frame/declarations.hpp"
#include "frame/kernel_information.hpp"
#include "frame/name_index.hpp"
#include "host/required.hpp"
#include "menus/menus.hpp"
#include "methods/methods.hpp"
#include "relations/relations.hpp"
#include "support/settings.hpp"
#include "variables/catalogue.hpp"
#include "variables/engine.hpp"

namespace qvr::frame {

namespace {

using host::ItemKind;
using host::Ptr;

using host::required;

// Declares one item: a new host object and item reference, the reference
// registered in a list where the kind asks for it, the object bound to the
// reference and added to the host's item list.
template <class Obj>
void declare(host::IHostObjectFactory& factory, host::IComponentModel& model,
             Ptr<Obj> (host::IHostObjectFactory::*make)(), const std::string& name, ItemKind kind,
             host::IDDReferenceList* registry) {
  auto obj = required((factory.*make)(), "object factory", name);
  auto ref = required(factory.NewItemRef(), "NewItemRef", name);
  ref->Init(name, kind);
  if (registry) registry->Add(ref, 0, 0);
  obj->ItemRef(ref);
  auto item = required(obj->AsItem(), "AsItem", name);
  required(model.Items(), "Items", name)->Add(item);
}

template <class Obj>
void declareAll(host::IHostObjectFactory& factory, const host::ComponentModelPtr& model,
                Ptr<Obj> (host::IHostObjectFactory::*make)(), const std::vector<std::string>& names, ItemKind kind,
                host::IDDReferenceList* registry = nullptr) {
  if (names.empty()) return;
  auto& m = *required(model, "ComponentModel", "Init");
  for (const auto& name : names) declare(factory, m, make, name, kind, registry);
}

const NameIndex& variableIndex() {
  static const NameIndex index(variableNames());
  return index;
}

const variables::VarRow* variableRow(const std::string& name) {
  if (!variableIndex().find(name)) return nullptr;
  return variables::Catalogue::instance().find(name);
}

// One index per dispatch: the names a Compute operation compares with, in
// declaration order.
template <const std::vector<std::string>& (*Names)()>
std::optional<std::size_t> position(const std::string& name) {
  static const NameIndex index(Names());
  return index.find(name);
}

}  // namespace

void DataModel::InitVariables(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                              const host::ReferenceListPtr&) {
  declareAll(factory_, model, &host::IHostObjectFactory::NewVariable, variableNames(), ItemKind::Variable);
}

void DataModel::InitCommands(const host::ComponentModelPtr& model, const host::ReferenceListPtr& commandList,
                             const host::ReferenceListPtr&) {
  if (commandNames().empty()) return;
  declareAll(factory_, model, &host::IHostObjectFactory::NewCommand, commandNames(), ItemKind::Command,
             required(commandList, "CommandList", "InitCommands").get());
}

void DataModel::InitMenus(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                          const host::ReferenceListPtr&) {
  declareAll(factory_, model, &host::IHostObjectFactory::NewMenu, menuNames(), ItemKind::Menu);
}

void DataModel::InitMethods(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                            const host::ReferenceListPtr&) {
  declareAll(factory_, model, &host::IHostObjectFactory::NewMethod, methodNames(), ItemKind::Method);
}

void DataModel::InitRelations(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                              const host::ReferenceListPtr& relationList) {
  if (relations().empty()) return;
  auto& m = *required(model, "ComponentModel", "InitRelations");
  auto* list = required(relationList, "RelationList", "InitRelations").get();
  for (const auto& r : relations()) {
    if (r.kind == ItemKind::UnitRelation)
      declare(factory_, m, &host::IHostObjectFactory::NewUnitRelation, r.name, r.kind, list);
    else
      declare(factory_, m, &host::IHostObjectFactory::NewRefreshRelation, r.name, r.kind, list);
  }
}

void DataModel::InitArrays(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                           const host::ReferenceListPtr&) {
  declareAll(factory_, model, &host::IHostObjectFactory::NewItemArray, itemArrayNames(), ItemKind::ItemArray);
}

void DataModel::InitCollections(const host::ComponentModelPtr& model, const host::ReferenceListPtr&,
                                const host::ReferenceListPtr&) {
  declareAll(factory_, model, &host::IHostObjectFactory::NewCollection, collectionNames(), ItemKind::Collection);
}

void DataModel::InitEditDisplays(const host::ComponentModelPtr&, const host::ReferenceListPtr&,
                                 const host::ReferenceListPtr&) {}

Ptr<host::IDDVariable> DataModel::ComputeVarAttrs(const host::KernelPtr& kernel, const host::ComponentModelPtr&,
                                                  const std::string& name, Ptr<host::IDDVariable>& obj) {
  const std::string copy = name;
  if (const auto* row = variableRow(copy)) {
    variables::Reads reads(*required(kernel, "Kernel", copy), factory_);
    variables::writeAttributes(*row, *required(obj, "Obj", copy), reads);
  }
  return obj;
}

Ptr<host::IDDVariable> DataModel::ComputeVarType(const host::KernelPtr& kernel, const host::ComponentModelPtr& model,
                                                 const std::string& name, Ptr<host::IDDVariable>& obj) {
  return ComputeVarAttrs(kernel, model, name, obj);
}

bool DataModel::ComputeVarValidity(const host::KernelPtr& kernel, const host::ComponentModelPtr&,
                                   const std::string& name, Ptr<host::IDDVariable>& obj) {
  const std::string copy = name;
  auto& var = *required(obj, "Obj", copy);
  if (const auto* row = variableRow(copy)) {
    variables::Reads reads(*required(kernel, "Kernel", copy), factory_);
    variables::writeValidity(*row, var, reads);
  }
  return var.Valid();
}

Ptr<host::IDDCommand> DataModel::ComputeCmdAttrs(const host::KernelPtr& kernel, const host::ComponentModelPtr& model,
                                                 const std::string& name, Ptr<host::IDDCommand>& obj) {
  const std::string copy = name;
  if (auto at = position<commands::names>(copy))
    commands::write(*at, *required(kernel, "Kernel", copy), *required(model, "ComponentModel", copy), factory_,
                    *required(obj, "Obj", copy));
  return obj;
}

Ptr<host::IDDMenu> DataModel::ComputeMenuAttrs(const host::KernelPtr& kernel, const host::ComponentModelPtr& model,
                                               const std::string& name, Ptr<host::IDDMenu>& obj) {
  const std::string copy = name;
  if (auto at = position<menus::names>(copy))
    menus::write(*at, *required(kernel, "Kernel", copy), *required(model, "ComponentModel", copy), factory_,
                 *required(obj, "Obj", copy));
  return obj;
}

Ptr<host::IDDMethod> DataModel::ComputeMethodAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                   const std::string& name, Ptr<host::IDDMethod>& obj) {
  const std::string copy = name;
  if (auto at = position<methods::names>(copy)) methods::writeAttributes(*at, *required(obj, "Obj", copy));
  return obj;
}

// No method has a validity rule: the host's own flag comes back.
bool DataModel::ComputeMethodValidity(const host::KernelPtr&, const host::ComponentModelPtr&, const std::string& name,
                                      Ptr<host::IDDMethod>& obj) {
  return required(obj, "Obj", name)->Valid();
}

Ptr<host::IDDRefreshRelation> DataModel::ComputeRefreshSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                                 const std::string& name,
                                                                 Ptr<host::IDDRefreshRelation>& obj) {
  const std::string copy = name;
  if (auto at = position<relations::refreshNames>(copy))
    relations::writeRefresh(*at, factory_, *required(obj, "Obj", copy));
  return obj;
}

Ptr<host::IDDUnitRelation> DataModel::ComputeUnitSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                           const std::string& name, Ptr<host::IDDUnitRelation>& obj) {
  const std::string copy = name;
  if (auto at = position<relations::unitNames>(copy)) relations::writeUnit(*at, factory_, *required(obj, "Obj", copy));
  return obj;
}

Ptr<host::IDDItemArray> DataModel::ComputeArrayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                     const std::string& name, Ptr<host::IDDItemArray>& obj) {
  const std::string copy = name;
  if (auto at = position<relations::arrayNames>(copy))
    relations::writeArray(*at, factory_, *required(obj, "Obj", copy));
  return obj;
}

Ptr<host::IDDCollection> DataModel::ComputeCollectionAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                           const std::string& name, Ptr<host::IDDCollection>& obj) {
  const std::string copy = name;
  if (auto at = position<relations::collectionNames>(copy))
    relations::writeCollection(*at, factory_, *required(obj, "Obj", copy));
  return obj;
}

// The kinds below have no items on this device.
Ptr<host::IDDEditDisplay> DataModel::ComputeEditDisplayAttrs(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                             const std::string&, Ptr<host::IDDEditDisplay>& obj) {
  return obj;
}
Ptr<host::IDDWriteAsOne> DataModel::ComputeWriteAsOneSpecifier(const host::KernelPtr&, const host::ComponentModelPtr&,
                                                               const std::string&, Ptr<host::IDDWriteAsOne>& obj) {
  return obj;
}
void DataModel::ExecuteMethodBody(const host::KernelPtr& kernel, const host::ComponentModelPtr& model,
                                  const std::string& name, Ptr<host::IDDItem>& obj, bool& inAbort) {
  const std::string copy = name;
  if (auto at = position<methods::names>(copy))
    methods::execute(*at, *this, kernel, model, copy, obj, inAbort, factory_);
}

Ptr<host::IDDObjectCollection> DataModel::GetCompilerAttrs() {
  return required(factory_.NewObjectCollection(), "NewObjectCollection", "GetCompilerAttrs");
}

}  // namespace qvr::frame

extern "C" {

// What the component was built with, compiled into it: the loader compares
// it with its own before it calls anything that passes a C++ object.
std::int32_t QVR_HostInterfaceVersion() { return qvr::host::kHostInterfaceVersion; }

// kStandardLibrary is a literal: its data is null-terminated.
const char* QVR_HostStandardLibrary() { return qvr::host::kStandardLibrary.data(); }

qvr::host::IKernelInformation* QVR_CreateKernelInformation() { return new qvr::frame::KernelInformation(); }

qvr::host::IDDDataModel* QVR_CreateDDDataModel(qvr::host::IHostObjectFactory* factory) {
  if (!factory) return nullptr;
  return new qvr::frame::DataModel(*factory);
}

bool QVR_UseSettingsFile(const char* path) { return path && qvr::support::useSettingsFile(path); }
}
