// Menus as a host reads them: the menu the component describes now and its
// entries, each with the item it names and whether it is shown read-only.
// Every host-side reader of a menu (the tree, the page's menus and trends,
// a data set's upload menu) decodes the entries here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.hpp"
#include "refhost/host.hpp"

namespace qvr::session {

// The menu entry's qualifier that shows the entry read-only.
inline constexpr std::int32_t kReadOnlyQualifier = 1;

// The entry is shown read-only in its menu.
bool readOnlyEntry(const refhost::RefMenuItem& entry);

struct MenuEntry {
  std::string item;  // the item's name; empty when the reference did not resolve
  host::ItemKind kind = host::ItemKind::Variable;
  bool readOnly = false;
  bool resolved() const { return !item.empty(); }
};

// The menu as the component describes it now, computed quietly into the
// host's object for it (nothing recorded, nothing it logs kept); null when
// the description declares no such menu.
host::Ptr<refhost::RefMenu> computedMenu(refhost::Host& host, const std::string& name);

// The menu's entries in order, copied: computing what they show recomputes
// the host's objects.
std::vector<MenuEntry> entriesOf(const refhost::RefMenu& menu);

// The variables of the menu computed now, each once, in menu order; nothing
// for a menu the description does not declare.
std::vector<MenuEntry> menuVariables(refhost::Host& host, const std::string& menu);

}  // namespace qvr::session
