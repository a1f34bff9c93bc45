#include "session/configuration_report.hpp"

#include <ctime>
#include <set>

#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/table.hpp"
#include "session/text_table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::session {

namespace {

std::string hostText(const host::Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return hart::shownValue(value);
}

// A value as the variable's display format shows it, on one line.
std::string shown(refhost::Host& host, const std::string& variable, const std::string& lang) {
  const auto var = computedVariable(host, variable);
  if (!var) return oneLine(hostText(host.value(variable)));
  return oneLine(displayText(*var, host.value(variable), lang));
}

std::string unitOf(refhost::Host& host, const std::string& variable, const std::string& lang) {
  if (isAccessCode(variable)) return "";
  const auto var = computedVariable(host, variable);
  return var ? unitText(host, *var, lang) : "";
}

std::string hex(std::int64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// The identity as rows: what the report's head shows, in both forms.
std::vector<std::pair<std::string, std::string>> identityRows(const ConfigurationReport& r) {
  const ReportDevice& d = r.device;
  return {{"Manufacturer",
           d.manufacturer + " (" + std::to_string(d.manufacturerId) + ", 0x" + hex(d.manufacturerId, 2) + ")"},
          {"Device type", std::to_string(d.deviceType) + " (0x" + hex(d.deviceType, 2) + ")"},
          {"Device revision", std::to_string(d.deviceRevision)},
          {"Device id", std::to_string(d.deviceId) + " (0x" + hex(d.deviceId, 6) + ")"},
          {"Device name", d.name},
          {"Tag", r.tag},
          {"Values from", r.source},
          {"Made", r.made}};
}

constexpr const char* kTitle = "Configuration report";

}  // namespace

std::vector<std::string> ConfigurationReport::notRead() const {
  std::vector<std::string> names;
  bool tagRow = false;
  for (const auto& v : values) {
    tagRow = tagRow || v.name == "tag";
    if (!v.read) names.push_back(v.name);
  }
  // The tag in the head is one of the values when the menu holds it.
  if (tag == kNotRead && !tagRow) names.insert(names.begin(), "tag");
  if (!tableRead) names.push_back("table");
  return names;
}

std::size_t tableLinesInUse(const std::vector<std::pair<double, double>>& lines) {
  std::size_t used = 0;
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].first != 0 || lines[k].second != 0) used = k + 1;
  return used;
}

ConfigurationReport configurationReport(refhost::Host& host, const std::string& uploadMenu, const std::string& lang,
                                        const ValueGiven& given, bool tableGiven, const ReportDevice& device,
                                        const std::string& made, const std::string& source) {
  ConfigurationReport report;
  report.source = source;
  report.device = device;
  report.made = made;
  report.tag = given("tag") ? oneLine(hostText(host.value("tag"))) : kNotRead;
  const auto lines = tableLineVariables(host);
  std::set<std::string> tableNames;
  for (const auto& [level, volume] : lines) tableNames.insert({level, volume});
  for (const auto& entry : menuVariables(host, uploadMenu)) {
    if (tableNames.count(entry.item)) continue;
    ReportValue value{entry.item, labelOf(host, entry.item, lang), kNotRead, unitOf(host, entry.item, lang), false};
    if (isAccessCode(entry.item)) {
      value.value = kMasked;
      value.read = true;  // a code is never shown: there is nothing to read for the report
    } else if (given(entry.item)) {
      value.value = shown(host, entry.item, lang);
      value.read = true;
    }
    report.values.push_back(value);
  }
  report.tableRead = tableGiven;
  if (tableGiven) {
    const TableItems items = tableItems(host);
    report.levelUnit = shown(host, items.levelUnit, lang);
    report.volumeUnit = shown(host, items.volumeUnit, lang);
    std::vector<std::pair<double, double>> numbers;
    for (const auto& [level, volume] : lines)
      numbers.emplace_back(numberOf(host.value(level)).value_or(0), numberOf(host.value(volume)).value_or(0));
    for (std::size_t k = 0; k < tableLinesInUse(numbers); ++k)
      report.table.push_back({k + 1, shown(host, lines[k].first, lang), shown(host, lines[k].second, lang)});
  }
  return report;
}

std::string reportTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

std::string reportText(const ConfigurationReport& r) {
  TextTable head;
  for (const auto& [key, value] : identityRows(r)) head.row({key, value});
  TextTable values("  ");
  for (const auto& v : r.values) values.row({v.label, v.value, v.unit, v.name});
  std::string out = std::string(kTitle) + "\n" + head.str() + "\nValues\n" + values.str() + "\nLinearisation table";
  if (!r.tableRead) return out + ": " + kNotRead + "\n";
  if (r.table.empty()) return out + ": no line in use\n";
  TextTable lines("  ");
  lines.row({"line", "level (" + r.levelUnit + ")", "volume (" + r.volumeUnit + ")"});
  for (const auto& line : r.table) lines.row({std::to_string(line.line), line.level, line.volume});
  return out + " (" + std::to_string(r.table.size()) + " lines in use)\n" + lines.str();
}

std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string reportHtml(const ConfigurationReport& r) {
  const auto e = escapeHtml;
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" + std::string(kTitle) +
                    (r.tag.empty() ? "" : " " + e(r.tag)) +
                    "</title>\n<style>\n"
                    "body{font:11pt sans-serif;margin:2em}table{border-collapse:collapse;margin-bottom:1.5em}\n"
                    "th,td{border:1px solid #999;padding:2px 8px;text-align:left;vertical-align:top}\n"
                    "th{background:#eee}td.num{text-align:right}.not-read{color:#b00;font-style:italic}\n"
                    "@media print{body{margin:0}tr{break-inside:avoid}}\n"
                    "</style></head>\n<body>\n<h1>" +
                    kTitle + "</h1>\n<table class=\"identity\">\n";
  for (const auto& [key, value] : identityRows(r))
    out += std::string("<tr") + (value == kNotRead ? " class=\"not-read\"" : "") + "><th>" + e(key) + "</th><td>" +
           e(value) + "</td></tr>\n";
  out +=
      "</table>\n<h2>Values</h2>\n<table class=\"values\">\n"
      "<tr><th>Label</th><th>Value</th><th>Unit</th><th>Name</th></tr>\n";
  for (const auto& v : r.values)
    out += std::string("<tr") + (v.read ? "" : " class=\"not-read\"") + "><td>" + e(v.label) + "</td><td>" +
           e(v.value) + "</td><td>" + e(v.unit) + "</td><td>" + e(v.name) + "</td></tr>\n";
  out += "</table>\n<h2>Linearisation table</h2>\n";
  if (!r.tableRead) {
    out += "<p class=\"not-read\">" + std::string(kNotRead) + "</p>\n";
  } else if (r.table.empty()) {
    out += "<p>No line in use.</p>\n";
  } else {
    out += "<table class=\"table\">\n<tr><th>Line</th><th>Level (" + e(r.levelUnit) + ")</th><th>Volume (" +
           e(r.volumeUnit) + ")</th></tr>\n";
    for (const auto& line : r.table)
      out += "<tr><td class=\"num\">" + std::to_string(line.line) + "</td><td class=\"num\">" + e(line.level) +
             "</td><td class=\"num\">" + e(line.volume) + "</td></tr>\n";
    out += "</table>\n";
  }
  return out + "</body></html>\n";
}

}  // namespace qvr::session
