#include "qvrdd/tree.hpp"

#include <set>
#include <vector>

#include "refhost/langtext.hpp"

namespace qvr::tool {

namespace {

using nlohmann::json;
using refhost::Host;

class TreeBuilder {
 public:
  TreeBuilder(Host& host, host::IDDDataModel& model, std::string lang)
      : host_(host), model_(model), lang_(std::move(lang)) {}

  json menu(const std::string& name) {
    json node = {{"name", name}, {"kind", static_cast<int>(host::ItemKind::Menu)}, {"readOnly", false}};
    auto obj = computed(name);
    node["label"] = obj && obj->label ? refhost::chooseSegment(*obj->label, lang_) : name;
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
    // The entries are copied first: computing a submenu recomputes objects.
    std::vector<host::Ptr<refhost::RefMenuItem>> entries;
    if (obj->items) entries = obj->items->items;
    for (const auto& entry : entries) children.push_back(this->entry(*entry));
    node["children"] = children;
    open_.erase(name);
    return node;
  }

 private:
  json entry(const refhost::RefMenuItem& e) {
    const bool readOnly = e.qualifiers.count(1) && e.qualifiers.at(1);
    if (!e.itemRef) return {{"name", nullptr}, {"label", "(unresolved)"}, {"readOnly", readOnly}, {"unresolved", true}};
    const auto& target = *e.itemRef;
    if (target.kind == host::ItemKind::Menu) {
      json node = menu(target.name);
      node["readOnly"] = readOnly;
      return node;
    }
    json node = {{"name", target.name}, {"kind", static_cast<int>(target.kind)}, {"readOnly", readOnly}};
    node["label"] = target.name;
    if (target.kind == host::ItemKind::Variable) {
      if (auto var = host_.variable(target.name)) {
        host_.ensureComputed(var);
        if (var->label) node["label"] = refhost::chooseSegment(*var->label, lang_);
      }
    }
    return node;
  }

  // A fresh computation of the menu, as a host makes when it opens it.
  host::Ptr<refhost::RefMenu> computed(const std::string& name) {
    auto obj = host_.menu(name);
    if (!obj) return nullptr;
    host::Ptr<host::IDDMenu> handle = obj;
    model_.ComputeMenuAttrs(host_.kernel(), host_.componentModel(), name, handle);
    return obj;
  }

  Host& host_;
  host::IDDDataModel& model_;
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

json menuTree(Host& host, host::IDDDataModel& model, const std::string& root, const std::string& lang) {
  return TreeBuilder(host, model, lang).menu(root);
}

std::string menuTreeText(const json& tree) {
  std::string out;
  appendText(tree, 0, out);
  return out;
}

}  // namespace qvr::tool
