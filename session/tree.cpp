#include "session/tree.hpp"

#include <set>
#include <vector>

#include "session/menus.hpp"
#include "session/values.hpp"

namespace qvr::tool {

namespace {

using nlohmann::json;
using refhost::Host;

class TreeBuilder {
 public:
  TreeBuilder(Host& host, std::string lang) : host_(host), lang_(std::move(lang)) {}

  json menu(const std::string& name) {
    json node = {{"name", name}, {"kind", static_cast<int>(host::ItemKind::Menu)}, {"readOnly", false}};
    // A fresh computation of the menu, as a host makes when it opens it.
    auto obj = session::computedMenu(host_, name);
    node["label"] = obj ? session::textIn(obj->label, lang_, name) : name;
    if (!obj) {
      node["unresolved"] = true;
      return node;
    }
    if (open_.count(name)) {
      node["loop"] = true;
      return node;
    }
    open_.insert(name);
    json children = json::array();
    for (const auto& entry : session::entriesOf(*obj)) children.push_back(this->entry(entry));
    node["children"] = children;
    open_.erase(name);
    return node;
  }

 private:
  json entry(const session::MenuEntry& e) {
    if (!e.resolved())
      return {{"name", nullptr}, {"label", "(unresolved)"}, {"readOnly", e.readOnly}, {"unresolved", true}};
    if (e.kind == host::ItemKind::Menu) {
      json node = menu(e.item);
      node["readOnly"] = e.readOnly;
      return node;
    }
    json node = {{"name", e.item}, {"kind", static_cast<int>(e.kind)}, {"readOnly", e.readOnly}};
    node["label"] = e.item;
    if (e.kind == host::ItemKind::Variable) {
      if (auto var = host_.variable(e.item)) {
        host_.ensureComputed(var);
        node["label"] = session::textIn(var->label, lang_, e.item);
      }
    }
    return node;
  }

  Host& host_;
  std::string lang_;
  std::set<std::string> open_;
};

void appendText(const json& node, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += node["label"].get<std::string>();
  if (node["name"].is_string()) out += "  " + node["name"].get<std::string>();
  if (node.value("readOnly", false)) out += "  [read-only]";
  const int kind = node.value("kind", -1);
  if (kind == static_cast<int>(host::ItemKind::Menu)) out += "  [menu]";
  if (kind == static_cast<int>(host::ItemKind::Method)) out += "  [method]";
  if (node.value("unresolved", false)) out += "  [unresolved]";
  if (node.value("loop", false)) out += "  [already open above]";
  out += "\n";
  if (node.contains("children"))
    for (const auto& child : node["children"]) appendText(child, depth + 1, out);
}

}  // namespace

json menuTree(Host& host, const std::string& root, const std::string& lang) {
  return TreeBuilder(host, lang).menu(root);
}

std::string menuTreeText(const json& tree) {
  std::string out;
  appendText(tree, 0, out);
  return out;
}

}  // namespace qvr::tool
