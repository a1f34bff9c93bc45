#include "session/text_output.hpp"

#include "session/report.hpp"
#include "session/text_table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::session {

namespace {

using nlohmann::json;

std::string plain(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string orNone(const std::string& text) { return text.empty() ? "(none)" : text; }

std::string yesNo(bool yes) { return yes ? "yes" : "no"; }

// The range the component gave (index 0: a variable's one range).
std::string rangeText(const refhost::RefVariableType& type) {
  const auto min = type.minValue.find(0), max = type.maxValue.find(0);
  if (min == type.minValue.end() && max == type.maxValue.end()) return "";
  const auto bound = [](double v) { return formatNumber("G", v).value_or(""); };
  return (min == type.minValue.end() ? "" : bound(min->second)) + " to " +
         (max == type.maxValue.end() ? "" : bound(max->second));
}

std::string handlingText(const refhost::RefVariable& var) {
  const bool read = var.handling[1].value_or(true);
  const bool write = writableNow(var);
  if (read && write) return "read, write";
  if (write) return "write";
  return read ? "read only" : "none";
}

// An exchange of a method run in brief: the command and what came of it.
std::string exchangeBrief(const json& step) {
  std::string out = "command " + plain(step.value("command", json(nullptr))) + ": " + step.value("result", "");
  if (step.contains("responseCode")) {
    const json& code = step["responseCode"];
    out += ", " + code.value("description", "response code") + " (" + plain(code["code"]) + ")";
  }
  if (step.contains("communicationStatus")) out += ", communication status " + plain(step["communicationStatus"]);
  if (step.contains("error")) out += ", " + plain(step["error"]);
  if (step.contains("values") && !step["values"].empty()) {
    std::string values;
    for (const auto& [name, value] : step["values"].items()) {
      // Response code and device status are said above.
      if (name == "response_code" || name == "device_status") continue;
      values += (values.empty() ? "" : ", ") + name + "=" + plain(value);
    }
    if (!values.empty()) out += "; " + values;
  }
  if (step.value("aborts", false)) out += "; aborts the method";
  return out;
}

std::string valueOrNotRead(refhost::Host& host, const json& result, const std::string& lang, bool showCodes) {
  const std::string name = result.value("variable", "");
  if (!result.contains("value") || result["value"].is_null()) return kNotRead;
  return valueText(host, name, lang, showCodes);
}

// The lines of `inner` as the second cells of rows of `table`, the first
// one headed `heading`.
void nestedRows(TextTable& table, const std::string& heading, const TextTable& inner) {
  const std::string text = inner.str();
  std::string first = heading;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    table.row({first, text.substr(start, end - start)});
    first.clear();
  }
}

}  // namespace

std::string identityText(const json& id) {
  TextTable table;
  table.row({"device", plain(id["DeviceName"])})
      .row({"manufacturer", plain(id["ManufacturerName"])})
      .row({"description", plain(id["DeviceDescription"])})
      .row({"component", plain(id["ServerName"])})
      .row({"version", oneLine(plain(id["GetLocalVersion"]))})
      .row({"folder", plain(id["ServerPath"])})
      .row({"help file", orNone(plain(id["ExternalHelpFile"]))});
  TextTable menus;
  for (int entry = -1; entry <= 14; ++entry) {
    const std::string menu = id["StdMenuEntry"].value(std::to_string(entry), "");
    if (!menu.empty()) menus.row({std::to_string(entry), menu});
  }
  nestedRows(table, "standard menus", menus);
  return table.str();
}

std::string variableText(refhost::Host& host, const std::string& variable, bool valueGiven, const std::string& lang) {
  const auto var = computedVariable(host, variable);
  if (!var) return variable + ": not a variable of this device\n";
  TextTable table("  ");
  const auto& type = var->type;
  table.row({"kind", type && type->typeCode ? kindName(*type->typeCode) : "unknown"});
  table.row({"value", valueGiven ? valueText(host, variable, lang) : kNotRead});
  if (const std::string unit = unitText(host, *var, lang); !unit.empty()) table.row({"unit", unit});
  table.row({"handling", handlingText(*var)});
  if (type && type->displayFormat) table.row({"display format", *type->displayFormat});
  if (type && type->editFormat) table.row({"edit format", *type->editFormat});
  if (type) {
    if (const std::string range = rangeText(*type); !range.empty()) table.row({"range", range});
    // Value and text of each entry in columns of their own.
    TextTable entries, bits;
    for (const auto& [value, entry] : type->enumEntries)
      entries.row({std::to_string(value), enumEntryText(*var, value, lang).value_or("")});
    for (const auto& [bit, text, set] : bitStates(*var, 0, lang)) bits.row({std::to_string(bit), text});
    nestedRows(table, "entries", entries);
    nestedRows(table, "bits", bits);
  }
  if (const std::string help = oneLine(textIn(var->help, lang)); !help.empty()) table.row({"help", help});
  return textIn(var->label, lang, variable) + "  (" + variable + ")\n" + table.str();
}

std::string transferState(const json& result) {
  if (!result.contains("failed")) return result.contains("written") ? "written" : "read";
  // Not sent: the host's own checks refused the value.
  if (!result.contains("command")) return result.value("failed", "");
  if (result.contains("written") && result.contains("responseCode") && result.contains("reply") &&
      !result["reply"].is_null()) {
    const json& code = result["responseCode"];
    return "refused: " + code.value("description", "response code") + " (response code " + plain(code["code"]) + ")";
  }
  return "failed: " + result.value("failed", "");
}

std::string transfersText(refhost::Host& host, const json& results, const std::string& lang, bool showCodes) {
  std::string out;
  const json* rows = &results;
  if (results.is_object() && results.contains("identify")) {
    const json& identified = results["identify"];
    if (identified.contains("failed"))
      out += "device not identified: " + plain(identified["failed"]) + "\n";
    else if (!identified.value("described", true))
      out += "another kind of device: " + plain(identified.value("reason", json(""))) + "\n";
    rows = &results["result"];
  }
  TextTable table;
  for (const auto& result : *rows) {
    const std::string name = result.value("variable", "");
    table.row({labelOf(host, name, lang), name, valueOrNotRead(host, result, lang, showCodes), transferState(result)});
  }
  return out + table.str();
}

std::string runText(const json& run, const std::string& failedExchange) {
  std::string out = plain(run["method"]) + "\n";
  TextTable table("  ");
  for (const auto& step : run["steps"]) {
    const std::string kind = step.value("step", "");
    const std::string number = step.contains("number") ? plain(step["number"]) : "";
    if (kind == "start" && step.value("depth", 1) > 1)
      table.row({"", step.value("abortMethod", false) ? "abort method" : "method", plain(step["method"])});
    else if (kind == "exchange")
      table.row({number, "exchange", exchangeBrief(step)});
    else if (kind == "prompt")
      table.row({number, "prompt", oneLine(step.value("text", "")) + " -> " + step.value("answer", "")});
    else if (kind == "response status")
      table.row({number, "response",
                 "command " + plain(step["command"]) + " code " + plain(step["code"]) + ": " + step.value("text", "") +
                     " -> " + step.value("answer", "")});
  }
  out += table.str();
  std::string end = "done";
  if (run.contains("error"))
    end = "failed: " + plain(run["error"]);
  else if (!failedExchange.empty())
    end = "failed: " + failedExchange;
  else if (run.value("aborted", false))
    end = "aborted";
  out += "end: " + end + "\n";
  if (run.contains("changed") && !run["changed"].empty()) {
    TextTable changed("  ");
    for (const auto& [name, change] : run["changed"].items())
      changed.row({name, plain(change["before"]) + " -> " + plain(change["after"])});
    out += "changed:\n" + changed.str();
  }
  return out;
}

std::string dataSetText(refhost::Host& host, const json& set, const std::string& lang, bool showCodes) {
  const json& device = set["device"];
  std::string out = "data set of manufacturer " + plain(device["manufacturer_id"]) + ", device type " +
                    plain(device["device_type"]) + ", revision " + plain(device["device_revision"]) + ", device id " +
                    plain(device["device_id"]) + "\n";
  TextTable values("  ");
  for (const auto& [name, value] : set["values"].items())
    values.row({labelOf(host, name, lang), name, valueText(host, name, lang, showCodes)});
  out += values.str();
  TextTable lines("  ");
  lines.row({"line", "level", "volume"});
  std::size_t line = 0, empty = 0;
  for (const auto& entry : set.value("table", json::array())) {
    ++line;
    const double level = entry.value("level", 0.0), volume = entry.value("volume", 0.0);
    if (level == 0 && volume == 0) {
      ++empty;
      continue;
    }
    lines.row(
        {std::to_string(line), formatNumber(".3f", level).value_or(""), formatNumber(".3f", volume).value_or("")});
  }
  if (line == 0) return out;
  out += "table: " + std::to_string(line) + " lines, " + std::to_string(empty) + " empty\n";
  if (empty < line) out += lines.str();
  return out;
}

std::string scanText(const json& found) {
  if (found.empty()) return "";  // said on standard error
  TextTable table;
  table.row({"address", "manufacturer", "type", "revision", "device id", "unique address", "HART", "tag", "described"});
  for (const auto& d : found)
    table.row({plain(d["pollingAddress"]), plain(d["manufacturer"]), plain(d["deviceType"]), plain(d["deviceRevision"]),
               plain(d["deviceId"]), plain(d["uniqueAddress"]), plain(d["hartRevision"]), plain(d["tag"]),
               yesNo(d.value("described", false))});
  return table.str();
}

}  // namespace qvr::session
