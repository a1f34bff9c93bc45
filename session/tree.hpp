// The menu tree as a host shows it to a person: every entry with its label
// in one language, its item name and marks, submenus expanded.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "refhost/host.hpp"

namespace qvr::tool {

// The tree under `root` as JSON: {"name", "kind", "label", "readOnly",
// "children"?: [...], "unresolved"?: true, "loop"?: true}. A menu that is
// already open on the path to an entry is shown but not expanded again.
// Each menu is computed through the host's model as it is opened.
nlohmann::json menuTree(refhost::Host& host, const std::string& root, const std::string& lang);

// The same tree as indented text, one entry per line:
//   <label>  <item name>  [read-only] [menu] [method] ...
std::string menuTreeText(const nlohmann::json& tree);

}  // namespace qvr::tool
