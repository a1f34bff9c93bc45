#include "session/items.hpp"

#include <stdexcept>
#include <vector>

#include "refhost/json.hpp"

namespace qvr::tool {

namespace {

using nlohmann::json;
using refhost::Host;

// Computes one item into its declared object (a new one for a name that is
// not declared) and shows it with the texts the component logged.
template <class Ref, class Interface, class Compute, class Show>
json item(Host& host, std::shared_ptr<Ref> declared, Compute compute, Show show, bool trace) {
  auto obj = declared ? declared : std::make_shared<Ref>(host.recorder);
  host.recorder.clear();
  const std::size_t logged = host.errors.size();
  host::Ptr<Interface> handle = obj;
  compute(handle);
  json out = show(*obj);
  out["errorLog"] =
      std::vector<std::string>(host.errors.begin() + static_cast<std::ptrdiff_t>(logged), host.errors.end());
  if (trace) out["trace"] = refhost::toJson(host.recorder.calls());
  return out;
}

// A method object as written, keys the host operation names.
json methodJson(const refhost::RefMethod& method) {
  json out = json::object();
  if (method.label) out["Label"] = *method.label;
  if (method.help) out["Help"] = *method.help;
  json flags = json::array();
  bool anyFlag = false;
  for (const auto& f : method.classFlags) {
    flags.push_back(f ? json(*f) : json(nullptr));
    anyFlag = anyFlag || f.has_value();
  }
  if (anyFlag) out["ClassFlags"] = flags;
  if (method.valid) out["Valid"] = *method.valid;
  return out;
}

}  // namespace

json variableItem(Host& host, host::IDDDataModel& model, const std::string& name, bool validity, bool trace) {
  auto var = host.variable(name);
  if (!var) var = std::make_shared<refhost::RefVariable>(host, host.recorder);  // not declared
  var->computed = true;
  host.recorder.clear();
  host::Ptr<host::IDDVariable> obj = var;
  json out;
  if (validity) {
    out = {{"Valid", model.ComputeVarValidity(host.kernel(), host.componentModel(), name, obj)}};
  } else {
    model.ComputeVarAttrs(host.kernel(), host.componentModel(), name, obj);
    out = refhost::variableJson(*var);
  }
  if (trace) out["trace"] = refhost::toJson(host.recorder.calls());
  return out;
}

json itemOfKind(const std::string& kind, Host& host, host::IDDDataModel& model, const std::string& n, bool trace) {
  using namespace refhost;
  namespace h = qvr::host;
  auto k = host.kernel();
  auto cm = host.componentModel();
  if (kind == "cmd")
    return item<RefCommand, h::IDDCommand>(
        host, host.command(n), [&](auto& obj) { model.ComputeCmdAttrs(k, cm, n, obj); },
        [](const RefCommand& c) { return commandJson(c); }, trace);
  if (kind == "menu")
    return item<RefMenu, h::IDDMenu>(
        host, host.menu(n), [&](auto& obj) { model.ComputeMenuAttrs(k, cm, n, obj); },
        [](const RefMenu& m) { return menuJson(m); }, trace);
  if (kind == "array") {
    auto declared = host.itemArray(n);
    if (declared) declared->computed = true;
    return item<RefItemArray, h::IDDItemArray>(
        host, declared, [&](auto& obj) { model.ComputeArrayAttrs(k, cm, n, obj); },
        [](const RefItemArray& a) { return itemArrayJson(a); }, trace);
  }
  if (kind == "collection") {
    auto declared = host.collection(n);
    if (declared) declared->computed = true;
    return item<RefCollection, h::IDDCollection>(
        host, declared, [&](auto& obj) { model.ComputeCollectionAttrs(k, cm, n, obj); },
        [](const RefCollection& c) { return collectionJson(c); }, trace);
  }
  if (kind == "method")
    return item<RefMethod, h::IDDMethod>(
        host, host.method(n), [&](auto& obj) { model.ComputeMethodAttrs(k, cm, n, obj); }, methodJson, trace);
  if (kind != "relation") throw std::invalid_argument("not an item kind: " + kind);
  // A relation name is computed as the kind it was declared with; an
  // unknown name is asked of both operations and stays untouched.
  if (auto unit = host.unitRelation(n))
    return item<RefUnitRelation, h::IDDUnitRelation>(
        host, unit, [&](auto& obj) { model.ComputeUnitSpecifier(k, cm, n, obj); },
        [](const RefUnitRelation& r) { return unitRelationJson(r); }, trace);
  return item<RefRefreshRelation, h::IDDRefreshRelation>(
      host, host.refreshRelation(n), [&](auto& obj) { model.ComputeRefreshSpecifier(k, cm, n, obj); },
      [](const RefRefreshRelation& r) { return refreshRelationJson(r); }, trace);
}

}  // namespace qvr::tool
