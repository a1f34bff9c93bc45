// Variables as the page shows and edits them: attributes computed through
// the component, values in their formats, reads and writes through the
// device as a host makes them, with the variable's action methods and the
// refresh relations.
#include "session/variables.hpp"

#include <algorithm>
#include <set>

#include "host/type_codes.hpp"
#include "refhost/json.hpp"
#include "refhost/langtext.hpp"
#include "refhost/method_context.hpp"
#include "session/exchange_json.hpp"
#include "session/items.hpp"
#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/values.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "ui/device_words.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

constexpr const char* kNotRead = "\u2014";  // an em dash: no value to show

}  // namespace

std::vector<std::string> actionsOf(const refhost::RefVariable& var, const char* list) {
  auto it = var.actions.find(list);
  return it == var.actions.end() ? std::vector<std::string>{} : it->second;
}

host::Ptr<refhost::RefVariable> App::computedVariable(const std::string& name) {
  auto var = session::computedVariable(host_, name);
  if (!var) throw ApiError(kNotFound, "no variable named '" + shortened(name) + "'");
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
  return session::enumEntryText(*computedVariable(variable), value, lang).value_or(std::to_string(value));
}

std::string App::unitText(const refhost::RefVariable& var, const std::string& lang) {
  return session::unitText(host_, var, lang);
}

json App::valueObject(const std::string& name, const std::string& lang) {
  auto var = computedVariable(name);
  const host::Value value = host_.value(name);
  return shownValue(name, *var, value, lang);
}

// An access code is a secret: the page gets "***" and the mark "masked",
// never the code (a new one can still be written). A device's value the
// device has not given is not shown as the host's placeholder (0, blank):
// it is "not read". While the connection is lost the device's values are
// those it gave before: "stale".
json App::shownValue(const std::string& name, const refhost::RefVariable& var, const host::Value& value,
                     const std::string& lang) {
  if (session::isAccessCode(name))
    return {{"raw", session::kMasked}, {"display", session::kMasked}, {"unit", ""}, {"masked", true}};
  if (notRead(name)) return {{"raw", nullptr}, {"display", kNotRead}, {"unit", unitText(var, lang)}, {"read", false}};
  json out = {{"raw", session::rawJson(value)},
              {"display", session::displayText(var, value, lang)},
              {"unit", unitText(var, lang)}};
  if (online() && !connected() && host_.fromDevice(name)) out["stale"] = true;
  return out;
}

json App::variableView(const std::string& name, const std::string& lang) {
  if (!host_.variable(name)) throw ApiError(kNotFound, "no variable named '" + shortened(name) + "'");
  // Range, format and handling follow device values: those first.
  readDependenciesOf(name);
  const bool valid = validNow(name);
  auto var = host_.variable(name);
  session::clearEntries(*var);
  json component = tool::variableItem(host_, *model_, name, false, true);
  json calls = component["trace"];
  component.erase("trace");
  refhost::addLanguage(component, lang);

  json out = {{"name", name},
              {"label", pageText(var->label, lang, name)},
              {"help", session::textIn(var->help, lang)},
              {"valid", valid}};
  const auto& type = var->type;
  out["kind"] = type && type->typeCode ? session::kindName(*type->typeCode) : "unknown";
  out["readOnly"] = !session::writableNow(*var);
  if (!session::writableNow(*var)) out["reason"] = session::kNotWritableNow;
  const host::Value value = host_.value(name);
  out["value"] = shownValue(name, *var, value, lang);
  json edit = {{"format", type && type->editFormat ? *type->editFormat : ""}};
  if (type) {
    if (auto min = type->minValue.find(0); min != type->minValue.end()) edit["min"] = min->second;
    if (auto max = type->maxValue.find(0); max != type->maxValue.end()) edit["max"] = max->second;
    if (type->typeCode && host::is(*type->typeCode, host::TypeCode::Ascii) && type->size) edit["length"] = *type->size;
    if (!type->enumEntries.empty()) {
      json entries = json::array();
      for (const auto& [v, entry] : type->enumEntries)
        entries.push_back({{"value", v}, {"text", entry ? session::textIn(entry->description, lang) : ""}});
      out["enumeration"] = entries;
    }
    if (!type->bitEnumEntries.empty()) {
      const auto bits = static_cast<std::int64_t>(session::numberOf(value).value_or(0));
      json list = json::array();
      for (const auto& [bit, text, set] : session::bitStates(*var, bits, lang))
        list.push_back({{"mask", bit}, {"text", text}, {"set", set}});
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

json App::transferRead(const std::string& name) { return tool::readVariable(host_, transport(), name, false, tried_); }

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
  const std::string lang = bodyLanguage(body);
  if (!host_.variable(name)) throw ApiError(kNotFound, "no variable named '" + shortened(name) + "'");
  transport();  // 409 offline, 502 lost
  json done = readAsHost(name);
  json out = {{"variable", variableView(name, lang)}, {"transfer", done["transfer"]}, {"actions", done["actions"]}};
  if (done["transfer"].contains("failed"))
    throw ApiError(failureStatus(done["transfer"]), done["transfer"]["failed"].get<std::string>(), out);
  return out;
}

}  // namespace qvr::ui
