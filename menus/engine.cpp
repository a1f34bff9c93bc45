// Writes one catalogue row into the host's menu object: the label, a new
// entry list, then per entry whose presence condition holds: its read-only
// condition, a new menu item, its reference, the item's ItemRef, the
// read-only qualifier and the append to the menu's list. The read-only
// condition is decided before the entry is built because an entry stands in
// the description in a read-only and a writable form, and a reference that
// does not resolve is reported against the line of the form in force.
#include <cstdio>

#include "host/required.hpp"
#include "menus/catalogue.hpp"
#include "menus/menus.hpp"

namespace qvr::menus {

namespace {

using host::Ptr;

// The source an unresolved menu reference is reported against.
constexpr const char* kDescriptionSource = "9a/0f/0401/QlrMenu2xx010400";

using host::required;

// Source name, line right-aligned in four, column in three.
std::string nothingMessage(std::int32_t line, std::int32_t column) {
  char place[32];
  std::snprintf(place, sizeof place, ":%4d,%3d: ", static_cast<int>(line), static_cast<int>(column));
  return std::string(kDescriptionSource) + place + "reference evaluates to Nothing";
}

struct Context {
  host::IKernel& kernel;
  host::IComponentModel& model;
  host::IHostObjectFactory& factory;
  Reads reads;
};

Ptr<host::IDDItemRef> newRef(Context& c, std::string_view name, host::ItemKind kind) {
  auto ref = required(c.factory.NewItemRef(), "NewItemRef", name);
  ref->Init(std::string(name), kind);
  return ref;
}

// An element the host does not have is reported and leaves the entry
// without a reference; the report names the line of the entry's form.
Ptr<host::IDDItemRef> arrayElement(Context& c, const Entry& e, bool readOnly) {
  auto array = c.reads.itemArray(e.name);
  auto item = required(array->AsItem(), "AsItem", e.name);
  auto handle = required(item->AsItemArray(), "AsItemArray", e.name);
  const std::string element = std::string(e.name) + "[" + std::to_string(e.index) + "]";
  if (auto found = c.kernel.GetArrayElement(handle, e.index)) return required(found->ItemRef(), "ItemRef", element);
  const auto line = readOnly ? e.place.lineReadOnly : e.place.lineOtherwise;
  required(c.model.ErrorLog(), "ErrorLog", element)->LogError(nothingMessage(line, e.place.column));
  return nullptr;
}

// The host is expected to have every collection and member the menus name;
// one that is missing ends the call with a host error naming it.
Ptr<host::IDDItemRef> collectionMember(Context& c, const Entry& e) {
  auto collection =
      required(c.kernel.GetCollection(newRef(c, e.name, host::ItemKind::Collection)), "GetCollection", e.name);
  auto item = required(collection->AsItem(), "AsItem", e.name);
  auto handle = required(item->AsCollection(), "AsCollection", e.name);
  const std::string member = std::string(e.name) + "." + std::string(e.member);
  auto found = required(c.kernel.GetCollectionMember(handle, std::string(e.member)), "GetCollectionMember", member);
  return required(found->ItemRef(), "ItemRef", member);
}

Ptr<host::IDDItemRef> reference(Context& c, const Entry& e, bool readOnly) {
  switch (e.form) {
    case Entry::Form::ArrayElement:
      return arrayElement(c, e, readOnly);
    case Entry::Form::CollectionMember:
      return collectionMember(c, e);
    case Entry::Form::Item:
      break;
  }
  return newRef(c, e.name, e.kind);
}

bool isReadOnly(const ReadOnly& r, Reads& reads) {
  switch (r.kind) {
    case ReadOnly::Kind::Always:
      return true;
    case ReadOnly::Kind::When:
      return r.condition(reads);
    case ReadOnly::Kind::Never:
      break;
  }
  return false;
}

void writeEntry(Context& c, const Entry& e, host::IDDMenu& menu, std::string_view menuName) {
  if (e.shown && !e.shown(c.reads)) return;
  const bool readOnly = isReadOnly(e.readOnly, c.reads);
  auto item = required(c.factory.NewMenuItem(), "NewMenuItem", menuName);
  auto ref = reference(c, e, readOnly);
  item->ItemRef(ref);
  if (readOnly) item->Qualifier(kReadOnlyQualifier, true);
  required(menu.Items(), "Items", menuName)->Add(item, 0, 0);
}

}  // namespace

void write(std::size_t position, host::IKernel& kernel, host::IComponentModel& model, host::IHostObjectFactory& factory,
           host::IDDMenu& menu) {
  const MenuRow& row = *rows().at(position);
  Context c{kernel, model, factory, Reads(kernel, factory)};
  if (row.label) menu.Label(row.label);
  menu.Items(required(factory.NewMenuItemList(), "NewMenuItemList", row.name));
  for (const Entry& e : row.entries) writeEntry(c, e, menu, row.name);
}

}  // namespace qvr::menus
