// What the component costs a host beyond the host's own work. The full
// sweep (every Init, every Compute of every kind, every validity) runs
// through the reference host; the replay performs the host writes that
// sweep made, taken from its record, on fresh host objects of the same
// kinds without the component. The dispatch pair times the name look-up
// the Compute operations start with, for the first- and the last-declared
// name of each kind (the same names on both sides, see lookUp).
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/declarations.hpp"
#include "frame/name_index.hpp"
#include "host/component.hpp"
#include "host/object_factory.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"

namespace {

namespace host = qvr::host;
using host::ItemKind;
using host::Ptr;
using qvr::refhost::Host;

struct Sweep {
  std::int64_t errors = 0;
};

template <class Obj, class Call>
void guarded(Sweep& s, Obj obj, Call call) {
  if (!obj) return;
  try {
    call(obj);
  } catch (const std::exception&) {
    ++s.errors;
  }
}

// The host object behind one declared item, taken from the item itself.
// Looking it up by name instead (Host::menu and its like scan every item)
// would charge the component a search that is neither its own work nor a
// host write the replay repeats.
template <class T>
Ptr<T> objectOf(const Ptr<host::IDDItem>& item, std::weak_ptr<T> qvr::refhost::RefItem::*view) {
  auto* ref = dynamic_cast<qvr::refhost::RefItem*>(item.get());
  return ref ? (ref->*view).lock() : nullptr;
}

// Every Init, then every Compute and validity of every declared item.
Sweep sweep(Host& h, host::IDDDataModel& m) {
  using qvr::refhost::RefItem;
  Sweep s;
  h.initAll(m);
  const auto k = h.kernel();
  const auto cm = h.componentModel();
  const std::vector<Ptr<host::IDDItem>> items = h.items();
  for (const auto& item : items) {
    const auto ref = item->ItemRef();
    const std::string name = ref->Name();
    switch (ref->Kind()) {
      case ItemKind::Variable:
        guarded(s, item->AsVariable(), [&](Ptr<host::IDDVariable> o) {
          m.ComputeVarAttrs(k, cm, name, o);
          m.ComputeVarType(k, cm, name, o);
          m.ComputeVarValidity(k, cm, name, o);
        });
        break;
      case ItemKind::Command:
        guarded(s, Ptr<host::IDDCommand>(objectOf(item, &RefItem::command)),
                [&](Ptr<host::IDDCommand> o) { m.ComputeCmdAttrs(k, cm, name, o); });
        break;
      case ItemKind::Menu:
        guarded(s, Ptr<host::IDDMenu>(objectOf(item, &RefItem::menu)),
                [&](Ptr<host::IDDMenu> o) { m.ComputeMenuAttrs(k, cm, name, o); });
        break;
      case ItemKind::Method:
        guarded(s, item->AsMethod(), [&](Ptr<host::IDDMethod> o) {
          m.ComputeMethodAttrs(k, cm, name, o);
          m.ComputeMethodValidity(k, cm, name, o);
        });
        break;
      case ItemKind::RefreshRelation:
        guarded(s, Ptr<host::IDDRefreshRelation>(objectOf(item, &RefItem::refresh)),
                [&](Ptr<host::IDDRefreshRelation> o) { m.ComputeRefreshSpecifier(k, cm, name, o); });
        break;
      case ItemKind::UnitRelation:
        guarded(s, Ptr<host::IDDUnitRelation>(objectOf(item, &RefItem::unit)),
                [&](Ptr<host::IDDUnitRelation> o) { m.ComputeUnitSpecifier(k, cm, name, o); });
        break;
      case ItemKind::ItemArray:
        guarded(s, item->AsItemArray(), [&](Ptr<host::IDDItemArray> o) { m.ComputeArrayAttrs(k, cm, name, o); });
        break;
      case ItemKind::Collection:
        guarded(s, item->AsCollection(), [&](Ptr<host::IDDCollection> o) { m.ComputeCollectionAttrs(k, cm, name, o); });
        break;
      default:
        break;
    }
  }
  return s;
}

// The objects a replay writes into: one fresh host object of each kind,
// made through the host's factory as the component makes them.
struct Objects {
  explicit Objects(host::IHostObjectFactory& f)
      : ref(f.NewItemRef()),
        variable(f.NewVariable()),
        command(f.NewCommand()),
        menu(f.NewMenu()),
        method(f.NewMethod()),
        refresh(f.NewRefreshRelation()),
        unit(f.NewUnitRelation()),
        array(f.NewItemArray()),
        collection(f.NewCollection()),
        type(f.NewVariableType()),
        enumEntry(f.NewEnumEntry()),
        bitEnumEntry(f.NewBitEnumEntry()),
        references(f.NewReferenceList()),
        indexValues(f.NewIndexValueList()),
        elements(f.NewArrayElementList()),
        element(f.NewArrayElement()),
        members(f.NewCollectionMemberList()),
        member(f.NewCollectionMember()),
        menuItems(f.NewMenuItemList()),
        menuItem(f.NewMenuItem()),
        relationItems(f.NewRelationItemList()),
        dataItem(f.NewDataItem()),
        dataItems(f.NewDataItemList()),
        transaction(f.NewTransaction()),
        responseCode(f.NewResponseCode()),
        responseCodes(f.NewResponseCodeList()),
        statusClass(f.NewStatusClass()),
        outputClass(f.NewOutputClass()),
        outputStatus(f.NewOutputStatus()) {
    ref->Init("replay", ItemKind::Variable);
    variable->ItemRef(ref);
    classFlags = variable->ClassFlags();
    methodFlags = method->ClassFlags();
    transactions = command->Transactions();
  }
  Ptr<host::IDDItemRef> ref;
  Ptr<host::IDDVariable> variable;
  Ptr<host::IDDCommand> command;
  Ptr<host::IDDMenu> menu;
  Ptr<host::IDDMethod> method;
  Ptr<host::IDDRefreshRelation> refresh;
  Ptr<host::IDDUnitRelation> unit;
  Ptr<host::IDDItemArray> array;
  Ptr<host::IDDCollection> collection;
  Ptr<host::IDDVariableType> type;
  Ptr<host::IDDEnumEntry> enumEntry;
  Ptr<host::IDDBitEnumEntry> bitEnumEntry;
  Ptr<host::IDDReferenceList> references;
  Ptr<host::IDDIndexValueList> indexValues;
  Ptr<host::IDDArrayElementList> elements;
  Ptr<host::IDDArrayElement> element;
  Ptr<host::IDDCollectionMemberList> members;
  Ptr<host::IDDCollectionMember> member;
  Ptr<host::IDDMenuItemList> menuItems;
  Ptr<host::IDDMenuItem> menuItem;
  Ptr<host::IDDRelationItemList> relationItems;
  Ptr<host::IDDDataItem> dataItem;
  Ptr<host::IDDDataItemList> dataItems;
  Ptr<host::IDDTransaction> transaction;
  Ptr<host::IDDResponseCode> responseCode;
  Ptr<host::IDDResponseCodeList> responseCodes;
  Ptr<host::IDDStatusClass> statusClass;
  Ptr<host::IDDOutputClass> outputClass;
  Ptr<host::IDDOutputStatus> outputStatus;
  Ptr<host::IDDClassFlags> classFlags;
  Ptr<host::IDDMethodClassFlags> methodFlags;
  Ptr<host::IDDTransactionList> transactions;
  host::KernelPtr kernel;
  host::ComponentModelPtr model;
  Ptr<host::IDDItemList> items;
  Ptr<host::IDDItem> item;
  Ptr<host::IDDReferenceList> commandList, relationList;
};

using Step = std::function<void(Objects&)>;
using Args = nlohmann::json;

std::string text(const Args& a, std::size_t i) {
  return a.size() > i && a[i].is_string() ? a[i].get<std::string>() : "";
}
std::int32_t number(const Args& a, std::size_t i) {
  return a.size() > i && a[i].is_number() ? a[i].get<std::int32_t>() : 0;
}
double real(const Args& a, std::size_t i) { return a.size() > i && a[i].is_number() ? a[i].get<double>() : 0.0; }
bool flag(const Args& a, std::size_t i) { return a.size() > i && a[i].is_boolean() && a[i].get<bool>(); }

// One row per recorded operation: the object kind (the record's name up to
// the first blank), the operation and the write it stands for.
using Maker = std::function<Step(const Args&)>;
const std::map<std::string, Maker>& makers() {
  static const std::map<std::string, Maker> rows = {
      {"IDDItemRef.Init",
       [](const Args& a) {
         return Step([n = text(a, 0), k = number(a, 1)](Objects& o) { o.ref->Init(n, static_cast<ItemKind>(k)); });
       }},
      {"IDDVariable.Label", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.variable->Label(t); }); }},
      {"IDDVariable.Help", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.variable->Help(t); }); }},
      {"IDDVariable.ConstantUnit",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.variable->ConstantUnit(t); }); }},
      {"IDDVariable.Handling",
       [](const Args& a) {
         return Step([i = number(a, 0), v = flag(a, 1)](Objects& o) { o.variable->Handling(i, v); });
       }},
      {"IDDVariable.Valid",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.variable->Valid()); });
         return Step([v = flag(a, 0)](Objects& o) { o.variable->Valid(v); });
       }},
      {"IDDVariable.ClassFlags",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.variable->ClassFlags()); }); }},
      {"IDDVariable.Type",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.variable->Type()); });
         return Step([](Objects& o) { o.variable->Type(o.type); });
       }},
      {"IDDVariable.Value",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.variable->Value()); }); }},
      {"IDDVariable.ItemRef", [](const Args&) { return Step([](Objects& o) { o.variable->ItemRef(o.ref); }); }},
      {"IDDVariable.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.variable->AsItem()); }); }},
      {"IDDVariable.PreEditActions",
       [](const Args&) { return Step([](Objects& o) { o.variable->PreEditActions(o.references); }); }},
      {"IDDVariable.PostEditActions",
       [](const Args&) { return Step([](Objects& o) { o.variable->PostEditActions(o.references); }); }},
      {"IDDVariable.PreReadActions",
       [](const Args&) { return Step([](Objects& o) { o.variable->PreReadActions(o.references); }); }},
      {"IDDVariable.PostReadActions",
       [](const Args&) { return Step([](Objects& o) { o.variable->PostReadActions(o.references); }); }},
      {"IDDVariable.PostWriteActions",
       [](const Args&) { return Step([](Objects& o) { o.variable->PostWriteActions(o.references); }); }},
      {"IDDVariableType.TypeCode",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.type->TypeCode(v); }); }},
      {"IDDVariableType.Size",
       [](const Args& a) {
         return Step([v = number(a, 0)](Objects& o) { o.type->Size(static_cast<std::int16_t>(v)); });
       }},
      {"IDDVariableType.ScalingFactor",
       [](const Args& a) { return Step([v = real(a, 0)](Objects& o) { o.type->ScalingFactor(v); }); }},
      {"IDDVariableType.DisplayFormat",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.type->DisplayFormat(t); }); }},
      {"IDDVariableType.EditFormat",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.type->EditFormat(t); }); }},
      {"IDDVariableType.RangeOption",
       [](const Args& a) {
         return Step([v = number(a, 0)](Objects& o) { o.type->RangeOption(static_cast<std::int16_t>(v)); });
       }},
      {"IDDVariableType.MinValue",
       [](const Args& a) { return Step([i = number(a, 0), v = real(a, 1)](Objects& o) { o.type->MinValue(i, v); }); }},
      {"IDDVariableType.MaxValue",
       [](const Args& a) { return Step([i = number(a, 0), v = real(a, 1)](Objects& o) { o.type->MaxValue(i, v); }); }},
      {"IDDVariableType.HighestEnumValue",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.type->HighestEnumValue(v); }); }},
      {"IDDVariableType.HighestBitValue",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.type->HighestBitValue(v); }); }},
      {"IDDVariableType.EnumEntry",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.type->EnumEntry(v, o.enumEntry); }); }},
      {"IDDVariableType.BitEnumEntry",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.type->BitEnumEntry(v, o.bitEnumEntry); }); }},
      {"IDDVariableType.IndexedArray",
       [](const Args&) { return Step([](Objects& o) { o.type->IndexedArray(o.array); }); }},
      {"IDDVariableType.IndexValues",
       [](const Args&) { return Step([](Objects& o) { o.type->IndexValues(o.indexValues); }); }},
      {"IDDEnumEntry.Value",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.enumEntry->Value(v); }); }},
      {"IDDEnumEntry.Description",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.enumEntry->Description(t); }); }},
      {"IDDEnumEntry.Help", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.enumEntry->Help(t); }); }},
      {"IDDBitEnumEntry.Value",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.bitEnumEntry->Value(v); }); }},
      {"IDDBitEnumEntry.Description",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.bitEnumEntry->Description(t); }); }},
      {"IDDBitEnumEntry.Help",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.bitEnumEntry->Help(t); }); }},
      {"IDDIndexValueList.Add",
       [](const Args& a) {
         return Step([v = number(a, 0)](Objects& o) { o.indexValues->Add(static_cast<std::int16_t>(v)); });
       }},
      {"IDDReferenceList.Add",
       [](const Args& a) {
         return Step([f = number(a, 1), r = number(a, 2)](Objects& o) { o.references->Add(o.ref, f, r); });
       }},
      {"IDDArrayElement.Index",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.element->Index(v); }); }},
      {"IDDArrayElement.ItemRef", [](const Args&) { return Step([](Objects& o) { o.element->ItemRef(o.ref); }); }},
      {"IDDArrayElement.Description",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.element->Description(t); }); }},
      {"IDDArrayElement.Help",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.element->Help(t); }); }},
      {"IDDArrayElementList.Add",
       [](const Args& a) {
         return Step([x = number(a, 0), y = number(a, 1)](Objects& o) { o.elements->Add(o.element, x, y); });
       }},
      {"IDDItemArray.Label", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.array->Label(t); }); }},
      {"IDDItemArray.Elements", [](const Args&) { return Step([](Objects& o) { o.array->Elements(o.elements); }); }},
      {"IDDCollectionMember.Name",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.member->Name(t); }); }},
      {"IDDCollectionMember.ItemRef", [](const Args&) { return Step([](Objects& o) { o.member->ItemRef(o.ref); }); }},
      {"IDDCollectionMember.Description",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.member->Description(t); }); }},
      {"IDDCollectionMember.Help",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.member->Help(t); }); }},
      {"IDDCollectionMemberList.Add", [](const Args&) { return Step([](Objects& o) { o.members->Add(o.member); }); }},
      {"IDDCollection.Label",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.collection->Label(t); }); }},
      {"IDDCollection.Members", [](const Args&) { return Step([](Objects& o) { o.collection->Members(o.members); }); }},
      {"IDDMethod.Label", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.method->Label(t); }); }},
      {"IDDMethod.Help", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.method->Help(t); }); }},
      {"IDDMethod.Valid",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.method->Valid()); });
         return Step([v = flag(a, 0)](Objects& o) { o.method->Valid(v); });
       }},
      {"IDDMenu.Label", [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.menu->Label(t); }); }},
      {"IDDMenu.Items", [](const Args&) { return Step([](Objects& o) { o.menu->Items(o.menuItems); }); }},
      {"IDDMenuItem.ItemRef", [](const Args&) { return Step([](Objects& o) { o.menuItem->ItemRef(o.ref); }); }},
      {"IDDMenuItem.Qualifier",
       [](const Args& a) {
         return Step([c = number(a, 0), v = flag(a, 1)](Objects& o) { o.menuItem->Qualifier(c, v); });
       }},
      {"IDDMenuItemList.Add",
       [](const Args& a) {
         return Step([x = number(a, 0), y = number(a, 1)](Objects& o) { o.menuItems->Add(o.menuItem, x, y); });
       }},
      {"IDDRelationItemList.Add", [](const Args&) { return Step([](Objects& o) { o.relationItems->Add(o.ref); }); }},
      {"IDDRefreshRelation.RefreshedItems",
       [](const Args&) { return Step([](Objects& o) { o.refresh->RefreshedItems(o.relationItems); }); }},
      {"IDDRefreshRelation.TriggerItems",
       [](const Args&) { return Step([](Objects& o) { o.refresh->TriggerItems(o.relationItems); }); }},
      {"IDDUnitRelation.UnitVariable",
       [](const Args&) { return Step([](Objects& o) { o.unit->UnitVariable(o.ref); }); }},
      {"IDDUnitRelation.UnitItems",
       [](const Args&) { return Step([](Objects& o) { o.unit->UnitItems(o.relationItems); }); }},
      {"IDDCommand.Number",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.command->Number(v); }); }},
      {"IDDClassFlags.Flag",
       [](const Args& a) {
         return Step([i = number(a, 0), v = flag(a, 1)](Objects& o) { o.classFlags->Flag(i, v); });
       }},
      {"IDDMethodClassFlags.Flag",
       [](const Args& a) {
         return Step([i = number(a, 0), v = flag(a, 1)](Objects& o) { o.methodFlags->Flag(i, v); });
       }},
      {"IKernel.GetVariable",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.kernel->GetVariable(o.ref)); }); }},
      {"IKernel.GetItemArray",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.kernel->GetItemArray(o.ref)); }); }},
      {"IKernel.GetCollection",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.kernel->GetCollection(o.ref)); }); }},
      {"IKernel.GetArrayElement",
       [](const Args& a) {
         return Step(
             [i = number(a, 1)](Objects& o) { benchmark::DoNotOptimize(o.kernel->GetArrayElement(o.array, i)); });
       }},
      {"IKernel.GetCollectionMember",
       [](const Args& a) {
         return Step([m = text(a, 1)](Objects& o) {
           benchmark::DoNotOptimize(o.kernel->GetCollectionMember(o.collection, m));
         });
       }},
      {"IComponentModel.Items",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.model->Items()); }); }},
      {"IDDItemList.Add", [](const Args&) { return Step([](Objects& o) { o.items->Add(o.item); }); }},
      {"CommandList.Add",
       [](const Args& a) {
         return Step([f = number(a, 1), r = number(a, 2)](Objects& o) { o.commandList->Add(o.ref, f, r); });
       }},
      {"RelationList.Add",
       [](const Args& a) {
         return Step([f = number(a, 1), r = number(a, 2)](Objects& o) { o.relationList->Add(o.ref, f, r); });
       }},
      {"IDDCommand.ItemRef", [](const Args&) { return Step([](Objects& o) { o.command->ItemRef(o.ref); }); }},
      {"IDDCommand.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.command->AsItem()); }); }},
      {"IDDCommand.Transactions",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.command->Transactions()); }); }},
      {"IDDCommand.ResponseCodes",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.command->ResponseCodes()); });
         return Step([](Objects& o) { o.command->ResponseCodes(o.responseCodes); });
       }},
      {"IDDMenu.ItemRef", [](const Args&) { return Step([](Objects& o) { o.menu->ItemRef(o.ref); }); }},
      {"IDDMenu.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.menu->AsItem()); }); }},
      {"IDDMethod.ItemRef", [](const Args&) { return Step([](Objects& o) { o.method->ItemRef(o.ref); }); }},
      {"IDDMethod.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.method->AsItem()); }); }},
      {"IDDItemArray.ItemRef", [](const Args&) { return Step([](Objects& o) { o.array->ItemRef(o.ref); }); }},
      {"IDDItemArray.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.array->AsItem()); }); }},
      {"IDDCollection.ItemRef", [](const Args&) { return Step([](Objects& o) { o.collection->ItemRef(o.ref); }); }},
      {"IDDCollection.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.collection->AsItem()); }); }},
      {"IDDRefreshRelation.ItemRef", [](const Args&) { return Step([](Objects& o) { o.refresh->ItemRef(o.ref); }); }},
      {"IDDRefreshRelation.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.refresh->AsItem()); }); }},
      {"IDDUnitRelation.ItemRef", [](const Args&) { return Step([](Objects& o) { o.unit->ItemRef(o.ref); }); }},
      {"IDDUnitRelation.AsItem",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.unit->AsItem()); }); }},
      {"IDDTransaction.Number",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.transaction->Number(v); }); }},
      {"IDDTransaction.Request",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.transaction->Request()); });
         return Step([](Objects& o) { o.transaction->Request(o.dataItems); });
       }},
      {"IDDTransaction.Reply",
       [](const Args& a) {
         if (a.empty()) return Step([](Objects& o) { benchmark::DoNotOptimize(o.transaction->Reply()); });
         return Step([](Objects& o) { o.transaction->Reply(o.dataItems); });
       }},
      {"IDDTransactionList.Add",
       [](const Args&) { return Step([](Objects& o) { o.transactions->Add(o.transaction); }); }},
      {"IDDDataItem.Mask", [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.dataItem->Mask(v); }); }},
      {"IDDDataItem.Kind", [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.dataItem->Kind(v); }); }},
      {"IDDDataItem.IsIndex",
       [](const Args& a) { return Step([v = flag(a, 0)](Objects& o) { o.dataItem->IsIndex(v); }); }},
      {"IDDDataItem.IsInfo",
       [](const Args& a) { return Step([v = flag(a, 0)](Objects& o) { o.dataItem->IsInfo(v); }); }},
      {"IDDDataItem.Constant",
       [](const Args& a) {
         return Step([v = number(a, 0)](Objects& o) { o.dataItem->Constant(static_cast<std::int16_t>(v)); });
       }},
      {"IDDDataItem.ItemRef", [](const Args&) { return Step([](Objects& o) { o.dataItem->ItemRef(o.ref); }); }},
      {"IDDDataItemList.Add",
       [](const Args& a) {
         return Step([x = number(a, 0), y = number(a, 1)](Objects& o) { o.dataItems->Add(o.dataItem, x, y); });
       }},
      {"IDDResponseCode.Code",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.responseCode->Code(v); }); }},
      {"IDDResponseCode.Type",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.responseCode->Type(v); }); }},
      {"IDDResponseCode.Description",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.responseCode->Description(t); }); }},
      {"IDDResponseCode.Help",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.responseCode->Help(t); }); }},
      {"IDDResponseCodeList.Add",
       [](const Args&) { return Step([](Objects& o) { o.responseCodes->Add(o.responseCode); }); }},
      {"IDDStatusClass.Flag",
       [](const Args& a) {
         return Step([i = number(a, 0), v = flag(a, 1)](Objects& o) { o.statusClass->Flag(i, v); });
       }},
      {"IDDStatusClass.OutputClass",
       [](const Args&) { return Step([](Objects& o) { o.statusClass->OutputClass(o.outputClass); }); }},
      {"IDDOutputClass.Add", [](const Args&) { return Step([](Objects& o) { o.outputClass->Add(o.outputStatus); }); }},
      {"IDDOutputStatus.OutputKind",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.outputStatus->OutputKind(v); }); }},
      {"IDDOutputStatus.Flag",
       [](const Args& a) {
         return Step([i = number(a, 0), v = flag(a, 1)](Objects& o) { o.outputStatus->Flag(i, v); });
       }},
      {"IDDBitEnumEntry.ItemClass",
       [](const Args&) { return Step([](Objects& o) { o.bitEnumEntry->ItemClass(o.ref); }); }},
      {"IDDBitEnumEntry.Actions",
       [](const Args&) { return Step([](Objects& o) { o.bitEnumEntry->Actions(o.references); }); }},
      {"IDDBitEnumEntry.StatusClass",
       [](const Args&) { return Step([](Objects& o) { o.bitEnumEntry->StatusClass(o.statusClass); }); }},
      {"IDDArrayElementList.Item",
       [](const Args& a) {
         return Step([i = number(a, 0)](Objects& o) { benchmark::DoNotOptimize(o.elements->Item(i)); });
       }},
      {"IDDMethod.ClassFlags",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.method->ClassFlags()); }); }},
      {"IComponentModel.ErrorLog",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.model->ErrorLog()); }); }},
      {"IDDErrorLog.LogError",
       [](const Args& a) { return Step([t = text(a, 0)](Objects& o) { o.model->ErrorLog()->LogError(t); }); }},
      {"IDDArrayElementList.Count",
       [](const Args&) { return Step([](Objects& o) { benchmark::DoNotOptimize(o.elements->Count()); }); }},
      {"IDDCommand.Operation",
       [](const Args& a) { return Step([v = number(a, 0)](Objects& o) { o.command->Operation(v); }); }},
  };
  return rows;
}

// The record of one sweep, turned into the writes it stands for. An
// operation without a row is counted and left out.
struct Replay {
  std::vector<Step> steps;
  std::size_t recorded = 0;
  std::map<std::string, std::size_t> unreplayed;
};

Replay recordSweep() {
  Host h;
  std::unique_ptr<host::IDDDataModel> m{QVR_CreateDDDataModel(&h.factory())};
  sweep(h, *m);
  Replay r;
  r.recorded = h.recorder.calls().size();
  for (const auto& call : h.recorder.calls()) {
    const std::string key = call.on.substr(0, call.on.find(' ')) + "." + call.op;
    auto row = makers().find(key);
    if (row == makers().end())
      ++r.unreplayed[key];
    else
      r.steps.push_back(row->second(call.args));
  }
  return r;
}

void BM_Sweep_Component(benchmark::State& state) {
  std::int64_t errors = 0, calls = 0;
  for (auto _ : state) {
    Host h;
    std::unique_ptr<host::IDDDataModel> m{QVR_CreateDDDataModel(&h.factory())};
    errors = sweep(h, *m).errors;
    calls = static_cast<std::int64_t>(h.recorder.calls().size());
  }
  state.counters["host_calls"] = static_cast<double>(calls);
  state.counters["errors"] = static_cast<double>(errors);
}

void BM_Sweep_Replay(benchmark::State& state) {
  const Replay r = recordSweep();
  for (auto _ : state) {
    Host h;
    Objects objects(h.factory());
    objects.kernel = h.kernel();
    objects.model = h.componentModel();
    objects.commandList = h.commandList;
    objects.relationList = h.relationList;
    objects.items = objects.model->Items();
    objects.item = objects.variable->AsItem();
    for (const auto& step : r.steps) step(objects);
    benchmark::DoNotOptimize(h.recorder.calls().data());
  }
  std::size_t left = 0;
  for (const auto& [key, n] : r.unreplayed) left += n;
  state.counters["host_calls"] = static_cast<double>(r.recorded);
  state.counters["replayed"] = static_cast<double>(r.steps.size());
  state.counters["not_replayed"] = static_cast<double>(left);
}

// The look-up every Compute starts with, over one kind's names, for the
// name declared first and the name declared last. Hashing and comparing a
// name costs by its length, and a kind's first and last names differ in
// length (DTMData against LinearisationVariables_00_00), so each side takes
// the same two names: the first and the last declared of the kind, once in
// declaration order and once in reverse. "First" looks both up where they
// stand first, "Last" where they stand last; only the place differs.
void lookUp(benchmark::State& state, const std::vector<std::string>& names, bool last) {
  const qvr::frame::NameIndex inOrder(names);
  const qvr::frame::NameIndex reversed(std::vector<std::string>(names.rbegin(), names.rend()));
  const std::string& front = names.front();
  const std::string& back = names.back();
  const std::string& a = last ? back : front;  // looked up in declaration order
  const std::string& b = last ? front : back;  // looked up in reverse order
  for (auto _ : state) {
    benchmark::DoNotOptimize(inOrder.find(a));
    benchmark::DoNotOptimize(reversed.find(b));
  }
  state.SetLabel(front + ", " + back);
}

std::vector<std::string> relationNames(ItemKind kind) {
  std::vector<std::string> names;
  for (const auto& r : qvr::frame::relations())
    if (r.kind == kind) names.push_back(r.name);
  return names;
}

#define QVR_DISPATCH(Kind, names)                                                   \
  void BM_Dispatch_##Kind##_First(benchmark::State& s) { lookUp(s, names, false); } \
  void BM_Dispatch_##Kind##_Last(benchmark::State& s) { lookUp(s, names, true); }   \
  BENCHMARK(BM_Dispatch_##Kind##_First);                                            \
  BENCHMARK(BM_Dispatch_##Kind##_Last);

QVR_DISPATCH(Variable, qvr::frame::variableNames())
QVR_DISPATCH(Command, qvr::frame::commandNames())
QVR_DISPATCH(Menu, qvr::frame::menuNames())
QVR_DISPATCH(Method, qvr::frame::methodNames())
QVR_DISPATCH(RefreshRelation, relationNames(ItemKind::RefreshRelation))
QVR_DISPATCH(UnitRelation, relationNames(ItemKind::UnitRelation))
QVR_DISPATCH(ItemArray, qvr::frame::itemArrayNames())
QVR_DISPATCH(Collection, qvr::frame::collectionNames())

BENCHMARK(BM_Sweep_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep_Replay)->Unit(benchmark::kMillisecond);

}  // namespace
