#include "session/menus.hpp"

#include <set>

namespace qvr::session {

bool readOnlyEntry(const refhost::RefMenuItem& entry) {
  const auto q = entry.qualifiers.find(kReadOnlyQualifier);
  return q != entry.qualifiers.end() && q->second;
}

host::Ptr<refhost::RefMenu> computedMenu(refhost::Host& host, const std::string& name) {
  auto menu = host.menu(name);
  if (!menu || !host.model()) return nullptr;
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  host::Ptr<host::IDDMenu> handle = menu;
  host.model()->ComputeMenuAttrs(host.kernel(), host.componentModel(), name, handle);
  host.errors.resize(logged);
  return menu;
}

std::vector<MenuEntry> entriesOf(const refhost::RefMenu& menu) {
  std::vector<MenuEntry> entries;
  if (!menu.items) return entries;
  for (const auto& item : menu.items->items) {
    if (!item) continue;
    MenuEntry entry;
    entry.readOnly = readOnlyEntry(*item);
    if (item->itemRef) {
      entry.item = item->itemRef->name;
      entry.kind = item->itemRef->kind;
    }
    entries.push_back(entry);
  }
  return entries;
}

std::vector<MenuEntry> menuVariables(refhost::Host& host, const std::string& menu) {
  std::vector<MenuEntry> variables;
  auto computed = computedMenu(host, menu);
  if (!computed) return variables;
  std::set<std::string> seen;
  for (const auto& entry : entriesOf(*computed))
    if (entry.resolved() && entry.kind == host::ItemKind::Variable && seen.insert(entry.item).second)
      variables.push_back(entry);
  return variables;
}

}  // namespace qvr::session
