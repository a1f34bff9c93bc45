// Variables as the page shows and edits them: attributes computed through
// the component, values in their formats, reads and writes through the
// device as a host makes them, with the variable's action methods and the
// refresh relations.
#include <set>

#include "qvrdd/device.hpp"
#include "qvrdd/items.hpp"
#include "refhost/json.hpp"
#include "refhost/langtext.hpp"
#include "refhost/method_context.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "session/values.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

constexpr std::size_t kWriteFlag = 0;

bool writable(const refhost::RefVariable& var) {
  // A variable whose handling the component leaves to the host may be written.
  return var.handling[kWriteFlag].value_or(true);
}

std::vector<std::string> actionsOf(const refhost::RefVariable& var, const char* list) {
  auto it = var.actions.find(list);
  return it == var.actions.end() ? std::vector<std::string>{} : it->second;
}

// Enumeration entries of an earlier computation stay in the host's type
// object; this host clears them so that the entries are those of now.
void clearEntries(refhost::RefVariable& var) {
  if (!var.type) return;
  var.type->enumEntries.clear();
  var.type->bitEnumEntries.clear();
}

}  // namespace

host::Ptr<refhost::RefVariable> App::computedVariable(const std::string& name) {
  auto var = host_.variable(name);
  if (!var) throw ApiError(kNotFound, "no variable named '" + name + "'");
  clearEntries(*var);
  var->computed = true;
  refhost::Recorder::Pause pause(host_.recorder);
  host::Ptr<host::IDDVariable> obj = var;
  model_->ComputeVarAttrs(host_.kernel(), host_.componentModel(), name, obj);
  return var;
}

bool App::validNow(const std::string& name) {
  auto var = host_.variable(name);
  if (!var) return false;
  refhost::Recorder::Pause pause(host_.recorder);
  host::Ptr<host::IDDVariable> obj = var;
  return model_->ComputeVarValidity(host_.kernel(), host_.componentModel(), name, obj);
}

std::string App::enumText(const std::string& variable, std::int64_t value, const std::string& lang) {
  auto var = computedVariable(variable);
  if (var->type)
    for (const auto& [v, entry] : var->type->enumEntries)
      if (v == value && entry && entry->description) return refhost::chooseSegment(*entry->description, lang);
  return std::to_string(value);
}

// The constant unit, else the unit of the unit relation that names the
// variable: the text of its unit variable's value.
std::string App::unitText(const refhost::RefVariable& var, const std::string& lang) {
  if (var.constantUnit) return refhost::chooseSegment(*var.constantUnit, lang);
  const std::string name = var.name();
  for (const auto& entry : host_.relationList->entries) {
    if (entry.kind != host::ItemKind::UnitRelation) continue;
    auto relation = host_.unitRelation(entry.name);
    if (!relation) continue;
    {
      refhost::Recorder::Pause pause(host_.recorder);
      host::Ptr<host::IDDUnitRelation> obj = relation;
      model_->ComputeUnitSpecifier(host_.kernel(), host_.componentModel(), entry.name, obj);
    }
    if (!relation->unitVariable || !relation->unitItems) continue;
    for (const auto& item : relation->unitItems->items)
      if (item && item->name == name) {
        const auto unit = static_cast<std::int64_t>(session::numberOf(host_.value(relation->unitVariable->name)).value_or(0));
        auto unitVar = computedVariable(relation->unitVariable->name);
        if (unitVar->type)
          for (const auto& [v, e] : unitVar->type->enumEntries)
            if (v == unit && e && e->description) return refhost::chooseSegment(*e->description, lang);
        return "";  // a unit code the enumeration does not name
      }
  }
  return "";
}

json App::valueObject(const std::string& name, const std::string& lang) {
  auto var = computedVariable(name);
  const host::Value value = host_.value(name);
  return shownValue(name, *var, value, lang);
}

// An access code is a secret: the page gets "***" and the mark "masked",
// never the code (a new one can still be written).
json App::shownValue(const std::string& name, const refhost::RefVariable& var, const host::Value& value,
                     const std::string& lang) {
  if (session::isAccessCode(name))
    return {{"raw", session::kMasked}, {"display", session::kMasked}, {"unit", ""}, {"masked", true}};
  return {{"raw", session::rawJson(value)}, {"display", session::displayText(var, value, lang)}, {"unit", unitText(var, lang)}};
}

json App::variableView(const std::string& name, const std::string& lang) {
  if (!host_.variable(name)) throw ApiError(kNotFound, "no variable named '" + name + "'");
  const bool valid = validNow(name);
  auto var = host_.variable(name);
  clearEntries(*var);
  json component = tool::variableItem(host_, *model_, name, false, true);
  json calls = component["trace"];
  component.erase("trace");
  refhost::addLanguage(component, lang);

  json out = {{"name", name},
              {"label", var->label ? refhost::chooseSegment(*var->label, lang) : name},
              {"help", var->help ? refhost::chooseSegment(*var->help, lang) : ""},
              {"valid", valid}};
  const auto& type = var->type;
  out["kind"] = type && type->typeCode ? session::kindName(*type->typeCode) : "unknown";
  out["readOnly"] = !writable(*var);
  if (!writable(*var)) out["reason"] = "its handling has no WRITE now (access code or operation mode)";
  const host::Value value = host_.value(name);
  out["value"] = shownValue(name, *var, value, lang);
  json edit = {{"format", type && type->editFormat ? *type->editFormat : ""}};
  if (type) {
    if (auto min = type->minValue.find(0); min != type->minValue.end()) edit["min"] = min->second;
    if (auto max = type->maxValue.find(0); max != type->maxValue.end()) edit["max"] = max->second;
    if (type->typeCode && *type->typeCode == 8 && type->size) edit["length"] = *type->size;
    if (!type->enumEntries.empty()) {
      json entries = json::array();
      for (const auto& [v, entry] : type->enumEntries)
        entries.push_back(
            {{"value", v},
             {"text", entry && entry->description ? refhost::chooseSegment(*entry->description, lang) : ""}});
      out["enumeration"] = entries;
    }
    if (!type->bitEnumEntries.empty()) {
      const auto bits = static_cast<std::int64_t>(session::numberOf(value).value_or(0));
      json list = json::array();
      for (const auto& [bit, entry] : type->bitEnumEntries)
        list.push_back({{"mask", bit},
                        {"text", entry && entry->description ? refhost::chooseSegment(*entry->description, lang) : ""},
                        {"set", (bits & bit) != 0}});
      out["bits"] = list;
    }
  }
  out["edit"] = edit;
  out["component"] = component;
  out["calls"] = calls;
  return out;
}

json App::variable(const Params& params) { return variableView(param(params, "name"), language(params)); }

json App::runActions(const std::vector<std::string>& methods) {
  json runs = json::array();
  for (const auto& method : methods) runs.push_back(session::runMethod(host_, *model_, method));
  return runs;
}

// The variables the refresh relations read again after `trigger` changed,
// each once, in the relations' order.
std::vector<std::string> App::refreshedBy(const std::string& trigger) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  refhost::Recorder::Pause pause(host_.recorder);
  for (const auto& entry : host_.relationList->entries) {
    if (entry.kind != host::ItemKind::RefreshRelation) continue;
    auto relation = host_.refreshRelation(entry.name);
    if (!relation) continue;
    host::Ptr<host::IDDRefreshRelation> obj = relation;
    model_->ComputeRefreshSpecifier(host_.kernel(), host_.componentModel(), entry.name, obj);
    if (!relation->triggers || !relation->refreshed) continue;
    bool triggered = false;
    for (const auto& t : relation->triggers->items) triggered = triggered || (t && t->name == trigger);
    if (!triggered) continue;
    for (const auto& r : relation->refreshed->items)
      if (r && seen.insert(r->name).second) names.push_back(r->name);
  }
  return names;
}

json App::transferRead(const std::string& name) {
  json out = tool::readVariable(host_, transport(), name, false, read_);
  if (!out.contains("error")) read_.insert(name);
  return out;
}

json App::readAsHost(const std::string& name) {
  auto var = computedVariable(name);
  json actions = runActions(actionsOf(*var, "PreReadActions"));
  json transfer = transferRead(name);
  var = computedVariable(name);
  for (const auto& run : runActions(actionsOf(*var, "PostReadActions"))) actions.push_back(run);
  return {{"transfer", transfer}, {"actions", actions}};
}

json App::read(const json& body) {
  const std::string name = textMember(body, "name");
  const std::string lang =
      body.contains("lang") && body["lang"].is_string() ? language({{"lang", body["lang"].get<std::string>()}}) : "en";
  transport();  // 409 offline
  json done = readAsHost(name);
  return {{"variable", variableView(name, lang)}, {"transfer", done["transfer"]}, {"actions", done["actions"]}};
}

json App::write(const json& body) {
  const std::string name = textMember(body, "name");
  if (!body.contains("value")) throw ApiError(kBadRequest, "the body needs \"value\"");
  const std::string lang =
      body.contains("lang") && body["lang"].is_string() ? language({{"lang", body["lang"].get<std::string>()}}) : "en";
  auto var = computedVariable(name);
  if (!writable(*var)) throw ApiError(kBadRequest, name + " is read-only: its handling has no WRITE now");
  // An entry the menu shows read-only is not edited from that menu.
  if (body.contains("menu") && body["menu"].is_string()) {
    const std::string menuName = body["menu"].get<std::string>();
    auto menu = computedMenu(menuName);
    if (!menu) throw ApiError(kNotFound, "no menu named '" + menuName + "'");
    if (menu->items)
      for (const auto& e : menu->items->items)
        if (e->itemRef && e->itemRef->name == name && e->qualifiers.count(1) && e->qualifiers.at(1))
          throw ApiError(kBadRequest, name + " is read-only in " + menuName);
  }
  const session::Checked checked = session::checkValue(*var, body["value"]);
  if (!checked.value)
    throw ApiError(kBadRequest, name + " cannot take " + body["value"].dump() + ": " + checked.reason);

  json actions = runActions(actionsOf(*var, "PreEditActions"));
  host_.setValue(name, *checked.value);
  for (const auto& run : runActions(actionsOf(*var, "PostEditActions"))) actions.push_back(run);
  json transfer = nullptr;
  json refreshed = json::array();
  if (online()) {
    transfer = tool::writeVariable(host_, transport(), name, *checked.value, false, read_);
    const bool refused = transfer.contains("responseCode") && transfer["responseCode"].value("code", 0) != 0 &&
                         (!transfer["responseCode"].contains("type") ||
                          refhost::isErrorType(transfer["responseCode"]["type"].get<std::int32_t>()));
    if (refused || transfer.contains("error")) {
      // The device kept its value: show that one again.
      try {
        transferRead(name);
      } catch (const std::exception&) {
      }
    } else {
      var = computedVariable(name);
      for (const auto& run : runActions(actionsOf(*var, "PostWriteActions"))) actions.push_back(run);
      for (const auto& other : refreshedBy(name)) {
        try {
          const json done = readAsHost(other);
          for (const auto& run : done["actions"]) actions.push_back(run);
          refreshed.push_back(other);
        } catch (const std::invalid_argument&) {
          // No command carries it: the host keeps its value.
        }
      }
    }
  }
  return {
      {"variable", variableView(name, lang)}, {"transfer", transfer}, {"actions", actions}, {"refreshed", refreshed}};
}

}  // namespace qvr::ui
