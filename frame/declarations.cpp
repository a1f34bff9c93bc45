#include "frame/declarations.hpp"

#include "commands/commands.hpp"
#include "menus/menus.hpp"
#include "methods/methods.hpp"
#include "relations/relations.hpp"
#include "variables/catalogue.hpp"

namespace qvr::frame {

const std::vector<std::string>& variableNames() { return variables::declarationOrder(); }
const std::vector<std::string>& commandNames() { return commands::names(); }
const std::vector<std::string>& menuNames() { return menus::names(); }

const std::vector<std::string>& methodNames() { return methods::names(); }

const std::vector<Declared>& relations() {
  static const std::vector<Declared> items = [] {
    std::vector<Declared> out;
    for (const auto& r : relations::relationOrder()) out.push_back({r.name, r.kind});
    return out;
  }();
  return items;
}
const std::vector<std::string>& itemArrayNames() { return relations::arrayNames(); }
const std::vector<std::string>& collectionNames() { return relations::collectionNames(); }

}  // namespace qvr::frame
