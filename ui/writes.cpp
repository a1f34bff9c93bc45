// Writes as the page makes them: one edit (POST /api/write) or a person's
// pending edits together (POST /api/writes), each as a host makes it, in
// the order a download writes its values, refused when the value the page
// showed has changed meanwhile; every answer carries what the page must
// show anew, so that it asks for nothing more.
#include <algorithm>
#include <optional>
#include <utility>

#include "session/exchange_json.hpp"
#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "ui/device_words.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

// What a device's refusal or silence makes of one edit of several.
std::string outcomeOf(int status) {
  switch (status) {
    case kRefused:
      return "device refused";
    case kNoAnswer:
      return "no answer";
    default:
      return "refused";
  }
}

// How bad an edit not written is: no answer, then a device's refusal, then
// the host's own refusal.
int severity(int status) { return status == kNoAnswer ? 3 : status == kRefused ? 2 : 1; }

// "force": true writes over a value that changed since the page showed it.
bool forced(const json& body) {
  if (body.contains("force") && !body["force"].is_boolean()) throw ApiError(kBadRequest, "\"force\" is true or false");
  return body.value("force", false);
}

}  // namespace

std::string App::labelOf(const std::string& name, const std::string& lang) {
  auto var = computedVariable(name);
  return pageLabel(var->label, lang, name);
}

App::Edit App::editOf(const json& member) {
  if (!member.is_object()) throw ApiError(kBadRequest, "an edit is an object {\"name\", \"value\"}");
  Edit edit{textMember(member, "name"), nullptr, std::nullopt, member.value("seen", json())};
  if (!member.contains("value"))
    throw ApiError(kBadRequest, "the edit of " + shortened(edit.name) + " needs \"value\"");
  edit.value = member["value"];
  if (member.contains("menu")) edit.menu = textMember(member, "menu");
  if (!host_.variable(edit.name)) throw ApiError(kNotFound, "no variable named '" + shortened(edit.name) + "'");
  if (edit.menu && !host_.menu(*edit.menu)) throw ApiError(kNotFound, "no menu named '" + shortened(*edit.menu) + "'");
  return edit;
}

void App::refuseChanged(const std::vector<Edit>& edits, const std::string& lang) {
  json changes = json::array();
  for (const auto& edit : edits) {
    // Nothing shown (not read), or a code that is never shown: nothing to compare.
    if (edit.seen.is_null() || session::isAccessCode(edit.name)) continue;
    const json now = valueObject(edit.name, lang);
    if (now["raw"] == edit.seen) continue;
    const std::string unit = now.value("unit", "");
    const std::string shown = now["display"].get<std::string>() + (unit.empty() ? "" : " " + unit);
    changes.push_back({{"name", edit.name},
                       {"error", labelOf(edit.name, lang) + " changed to " + shown + " since you opened it"},
                       {"variable", variableView(edit.name, lang)}});
  }
  if (changes.empty()) return;
  throw ApiError(kConflict, changes[0]["error"].get<std::string>(),
                 {{"changed", true}, {"variable", changes[0]["variable"]}, {"changes", changes}});
}

json App::writeEdit(const Edit& edit, const std::string& lang) {
  const std::string& name = edit.name;
  requireConnection();  // nothing is edited for a device that is gone
  // The checks below use the device's values (range, handling): read first.
  readDependenciesOf(name);
  auto var = computedVariable(name);
  const std::string label = labelOf(name, lang);
  if (!session::writableNow(*var)) throw ApiError(kBadRequest, label + " is read-only: " + session::kNotWritableNow);
  // An entry the menu shows read-only is not edited from that menu.
  if (edit.menu) {
    auto menu = session::computedMenu(host_, *edit.menu);
    if (!menu) throw ApiError(kNotFound, "no menu named '" + shortened(*edit.menu) + "'");
    for (const auto& e : session::entriesOf(*menu))
      if (e.item == name && e.readOnly)
        throw ApiError(kBadRequest, label + " is read-only in " + pageLabel(menu->label, lang, *edit.menu));
  }
  const session::Checked checked = session::checkValue(*var, edit.value);
  if (!checked.value)
    throw ApiError(kBadRequest, label + " cannot take " + shortened(edit.value.dump()) + ": " + checked.reason);

  json actions = runActions(actionsOf(*var, "PreEditActions"));
  host_.setValue(name, *checked.value);
  for (const auto& run : runActions(actionsOf(*var, "PostEditActions"))) actions.push_back(run);
  if (!online()) return {{"transfer", nullptr}, {"actions", actions}, {"refreshed", json::array()}};
  // The device's answer decides: a write it did not take is reported as
  // such, with the device's value (read back) in "variable".
  // Dependencies read and the value checked above: only the write is left.
  const json transfer = tool::writeChecked(host_, transport(), name, host_.value(name), false);
  if (transfer.contains("failed")) {
    throw ApiError(failureStatus(transfer), transfer["failed"].get<std::string>(),
                   {{"variable", variableView(name, lang)}, {"transfer", transfer}, {"actions", actions}});
  }
  var = computedVariable(name);
  for (const auto& run : runActions(actionsOf(*var, "PostWriteActions"))) actions.push_back(run);
  json refreshed = json::array();
  json notRefreshed = json::array();
  for (const auto& other : session::refreshedBy(host_, name)) {
    if (!connected()) {
      notRefreshed.push_back({{"name", other}, {"label", labelOf(other, lang)}, {"error", session::kConnectionLost}});
      continue;
    }
    try {
      const json done = readAsHost(other);
      for (const auto& run : done["actions"]) actions.push_back(run);
      if (done["transfer"].contains("failed"))
        notRefreshed.push_back(
            {{"name", other}, {"label", labelOf(other, lang)}, {"error", done["transfer"]["failed"]}});
      else
        refreshed.push_back(other);
    } catch (const std::invalid_argument&) {
      // No command carries it: the host keeps its value.
    }
  }
  json out = {{"transfer", transfer}, {"actions", actions}, {"refreshed", refreshed}};
  if (!notRefreshed.empty()) out["notRefreshed"] = notRefreshed;
  return out;
}

void App::addUpdates(json& out, std::vector<std::string> names, const std::optional<std::string>& menuName,
                     const std::string& lang, const json& before) {
  if (menuName && host_.menu(*menuName)) {
    out["menu"] = menu({{"name", *menuName}, {"lang", lang}});
    for (const auto& entry : out["menu"]["entries"])
      if (entry["kind"] == "variable" && entry["name"].is_string()) names.push_back(entry["name"]);
  }
  json views = json::object();
  for (const auto& name : names)
    if (!views.contains(name) && host_.variable(name)) views[name] = variableView(name, lang);
  out["variables"] = views;
  // The header shows the tag and whether the device answers.
  refreshSessionFacts();
  const json now = session();
  if (now["tag"] != before["tag"] || now["connection"] != before["connection"]) out["session"] = now;
}

json App::write(const json& body) {
  const std::string lang = bodyLanguage(body);
  const Edit edit = editOf(body);
  const json before = session();
  if (!forced(body)) refuseChanged({edit}, lang);
  json out = writeEdit(edit, lang);
  std::vector<std::string> names = {edit.name};
  for (const auto& name : out["refreshed"]) names.push_back(name);
  addUpdates(out, names, edit.menu, lang, before);
  out["variable"] = out["variables"][edit.name];
  return out;
}

json App::writes(const json& body) {
  const std::string lang = bodyLanguage(body);
  if (!body.contains("edits") || !body["edits"].is_array() || body["edits"].empty())
    throw ApiError(kBadRequest, "the body needs \"edits\": a list of {\"name\", \"value\"}");
  std::vector<Edit> edits;
  std::vector<std::string> names;
  for (const auto& member : body["edits"]) {
    edits.push_back(editOf(member));
    if (std::find(names.begin(), names.end(), edits.back().name) != names.end())
      throw ApiError(kBadRequest, labelOf(edits.back().name, lang) + " is edited twice");
    names.push_back(edits.back().name);
  }
  std::optional<std::string> shown;
  if (body.contains("menu")) shown = textMember(body, "menu");
  const json before = session();
  if (!forced(body)) refuseChanged(edits, lang);

  json results = json::array();
  std::optional<std::pair<int, std::string>> worst;  // the status and reason of the worst edit not written
  auto notWritten = [&](json& result, int status, const std::string& error) {
    result["outcome"] = outcomeOf(status);
    result["error"] = error;
    if (!worst || severity(status) > severity(worst->first))
      worst = {status, result["label"].get<std::string>() + ": " + error};
  };
  json refreshed = json::array();
  json notRefreshed = json::array();
  for (const auto& name : session::writeOrder(host_, names)) {
    const Edit& edit = *std::find_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.name == name; });
    json result = {{"name", name}, {"label", labelOf(name, lang)}};
    try {
      const json done = writeEdit(edit, lang);
      result["outcome"] = done["transfer"].is_null() ? "stored" : "written";
      result["transfer"] = done["transfer"];
      result["actions"] = done["actions"];
      result["refreshed"] = done["refreshed"];
      for (const auto& other : done["refreshed"]) refreshed.push_back(other);
      if (done.contains("notRefreshed")) result["notRefreshed"] = done["notRefreshed"];
      for (const auto& other : done.value("notRefreshed", json::array())) notRefreshed.push_back(other);
    } catch (const ApiError& e) {
      notWritten(result, e.status(), e.what());
      for (const char* key : {"transfer", "actions"})
        if (e.details().contains(key)) result[key] = e.details()[key];
    } catch (const std::exception& e) {
      // The edits before it keep their results.
      notWritten(result, kBadRequest, e.what());
    }
    results.push_back(result);
  }
  json out = {{"results", results}, {"refreshed", refreshed}};
  if (!notRefreshed.empty()) out["notRefreshed"] = notRefreshed;
  // The variables re-read are named; only those the page shows come as views.
  addUpdates(out, names, shown, lang, before);
  // An edit not written is the answer's status, as for one edit alone: a
  // script that looks only at the status is never told all went well.
  if (worst) throw ApiError(severity(worst->first) == 1 ? kBadRequest : worst->first, worst->second, out);
  return out;
}

}  // namespace qvr::ui
