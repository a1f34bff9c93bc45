#include "session/configuration_report.hpp"

#include <ctime>
#include <set>
#include <utility>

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

// The report's own words; the labels of the values are the component's.
enum class Word {
  Title,
  Manufacturer,
  DeviceType,
  DeviceRevision,
  DeviceId,
  DeviceName,
  Tag,
  ValuesFrom,
  Made,
  Values,
  Label,
  Value,
  Unit,
  Name,
  Table,
  Line,
  Level,
  Volume,
  NotRead,
  NoLine,
  LinesInUse,
  TheDevice,
  OpenedOffline
};
struct Words {
  const char* lang;
  const char* text[static_cast<int>(Word::OpenedOffline) + 1];
};
// clang-format off
constexpr Words kWords[] = {
  {"en", {"Configuration report", "Manufacturer", "Device type", "Device revision", "Device id", "Device name", "Tag",
          "Values from", "Made", "Values", "Label", "Value", "Unit", "Name", "Linearisation table", "line", "level",
          "volume", "not read", "no line in use", "lines in use", "the device", "the configuration opened offline"}},
  {"de", {"Konfigurationsbericht", "Hersteller", "Gerätetyp", "Geräterevision", "Geräte-ID", "Gerätename", "Tag",
          "Werte aus", "Erstellt", "Werte", "Bezeichnung", "Wert", "Einheit", "Name", "Linearisierungstabelle",
          "Zeile", "Füllstand", "Volumen", "nicht gelesen", "keine Zeile belegt", "Zeilen belegt", "dem Gerät",
          "der offline geöffneten Konfiguration"}},
  {"fr", {"Rapport de configuration", "Fabricant", "Type d'appareil", "Révision de l'appareil", "ID de l'appareil",
          "Nom de l'appareil", "Tag", "Valeurs de", "Établi le", "Valeurs", "Libellé", "Valeur", "Unité", "Nom",
          "Table de linéarisation", "ligne", "niveau", "volume", "non lu", "aucune ligne utilisée", "lignes utilisées",
          "l'appareil", "la configuration ouverte hors ligne"}},
  {"es", {"Informe de configuración", "Fabricante", "Tipo de equipo", "Revisión del equipo", "ID del equipo",
          "Nombre del equipo", "Tag", "Valores de", "Creado", "Valores", "Etiqueta", "Valor", "Unidad", "Nombre",
          "Tabla de linealización", "línea", "nivel", "volumen", "no leído", "ninguna línea en uso", "líneas en uso",
          "el equipo", "la configuración abierta sin conexión"}},
  {"it", {"Rapporto di configurazione", "Costruttore", "Tipo di dispositivo", "Revisione del dispositivo",
          "ID dispositivo", "Nome dispositivo", "Tag", "Valori da", "Creato", "Valori", "Etichetta", "Valore", "Unità",
          "Nome", "Tabella di linearizzazione", "riga", "livello", "volume", "non letto", "nessuna riga in uso",
          "righe in uso", "il dispositivo", "la configurazione aperta offline"}},
  {"nl", {"Configuratierapport", "Fabrikant", "Apparaattype", "Apparaatrevisie", "Apparaat-ID", "Apparaatnaam", "Tag",
          "Waarden van", "Gemaakt", "Waarden", "Label", "Waarde", "Eenheid", "Naam", "Linearisatietabel", "regel",
          "niveau", "volume", "niet gelezen", "geen regel in gebruik", "regels in gebruik", "het apparaat",
          "de offline geopende configuratie"}},
};
// clang-format on

// In the report's language; English for one it does not have (the test
// language among them).
std::string word(const ConfigurationReport& r, Word w) {
  for (const auto& words : kWords)
    if (r.lang == words.lang) return words.text[static_cast<int>(w)];
  return kWords[0].text[static_cast<int>(w)];
}

// A value as the report shows it: "not read" in the report's language.
std::string shownIn(const ConfigurationReport& r, const std::string& value) {
  return value == kNotRead ? word(r, Word::NotRead) : value;
}

// Capitalised for a column head ("level" → "Level").
std::string head(const ConfigurationReport& r, Word w) {
  std::string text = word(r, w);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// The identity as rows: what the report's head shows, in both forms.
std::vector<std::pair<std::string, std::string>> identityRows(const ConfigurationReport& r) {
  const ReportDevice& d = r.device;
  return {
      {word(r, Word::Manufacturer),
       d.manufacturer + " (" + std::to_string(d.manufacturerId) + ", 0x" + hex(d.manufacturerId, 2) + ")"},
      {word(r, Word::DeviceType), std::to_string(d.deviceType) + " (0x" + hex(d.deviceType, 2) + ")"},
      {word(r, Word::DeviceRevision), std::to_string(d.deviceRevision)},
      {word(r, Word::DeviceId), std::to_string(d.deviceId) + " (0x" + hex(d.deviceId, 6) + ")"},
      {word(r, Word::DeviceName), d.name},
      {word(r, Word::Tag), shownIn(r, r.tag)},
      {word(r, Word::ValuesFrom),
       r.offlineFile.empty() ? word(r, Word::TheDevice) : word(r, Word::OpenedOffline) + " (" + r.offlineFile + ")"},
      {word(r, Word::Made), r.made}};
}

}  // namespace

ReportDevice reportDevice(const Identity& identity, std::int64_t deviceId, std::string manufacturer, std::string name) {
  return {std::move(manufacturer), std::move(name),         identity.manufacturerId,
          identity.deviceType,     identity.deviceRevision, deviceId};
}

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
                                        const std::string& made, const std::string& offlineFile) {
  ConfigurationReport report;
  report.lang = lang;
  report.offlineFile = offlineFile;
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
  for (const auto& v : r.values) values.row({v.label, shownIn(r, v.value), v.unit, v.name});
  std::string out = word(r, Word::Title) + "\n" + head.str() + "\n" + word(r, Word::Values) + "\n" + values.str() +
                    "\n" + word(r, Word::Table);
  if (!r.tableRead) return out + ": " + word(r, Word::NotRead) + "\n";
  if (r.table.empty()) return out + ": " + word(r, Word::NoLine) + "\n";
  TextTable lines("  ");
  lines.row({word(r, Word::Line), word(r, Word::Level) + " (" + r.levelUnit + ")",
             word(r, Word::Volume) + " (" + r.volumeUnit + ")"});
  for (const auto& line : r.table) lines.row({std::to_string(line.line), line.level, line.volume});
  return out + " (" + std::to_string(r.table.size()) + " " + word(r, Word::LinesInUse) + ")\n" + lines.str();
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
  const std::string title = word(r, Word::Title);
  std::string out = "<!DOCTYPE html>\n<html lang=\"" + e(r.lang) + "\"><head><meta charset=\"utf-8\">\n<title>" +
                    e(title) + (r.tag.empty() ? "" : " " + e(r.tag)) +
                    "</title>\n<style>\n"
                    "body{font:11pt sans-serif;margin:2em}table{border-collapse:collapse;margin-bottom:1.5em}\n"
                    "th,td{border:1px solid #999;padding:2px 8px;text-align:left;vertical-align:top}\n"
                    "th{background:#eee}td.num{text-align:right}.not-read{color:#b00;font-style:italic}\n"
                    "@media print{body{margin:0}tr{break-inside:avoid}}\n"
                    "</style></head>\n<body>\n<h1>" +
                    e(title) + "</h1>\n<table class=\"identity\">\n";
  for (const auto& [key, value] : identityRows(r))
    out += std::string("<tr") + (value == word(r, Word::NotRead) ? " class=\"not-read\"" : "") + "><th>" + e(key) +
           "</th><td>" + e(value) + "</td></tr>\n";
  out += "</table>\n<h2>" + e(word(r, Word::Values)) + "</h2>\n<table class=\"values\">\n<tr><th>" +
         e(head(r, Word::Label)) + "</th><th>" + e(head(r, Word::Value)) + "</th><th>" + e(head(r, Word::Unit)) +
         "</th><th>" + e(head(r, Word::Name)) + "</th></tr>\n";
  for (const auto& v : r.values)
    out += std::string("<tr") + (v.read ? "" : " class=\"not-read\"") + "><td>" + e(v.label) + "</td><td>" +
           e(shownIn(r, v.value)) + "</td><td>" + e(v.unit) + "</td><td>" + e(v.name) + "</td></tr>\n";
  out += "</table>\n<h2>" + e(word(r, Word::Table)) + "</h2>\n";
  if (!r.tableRead) {
    out += "<p class=\"not-read\">" + e(word(r, Word::NotRead)) + "</p>\n";
  } else if (r.table.empty()) {
    out += "<p>" + e(head(r, Word::NoLine)) + ".</p>\n";
  } else {
    out += "<table class=\"table\">\n<tr><th>" + e(head(r, Word::Line)) + "</th><th>" + e(head(r, Word::Level)) + " (" +
           e(r.levelUnit) + ")</th><th>" + e(head(r, Word::Volume)) + " (" + e(r.volumeUnit) + ")</th></tr>\n";
    for (const auto& line : r.table)
      out += "<tr><td class=\"num\">" + std::to_string(line.line) + "</td><td class=\"num\">" + e(line.level) +
             "</td><td class=\"num\">" + e(line.volume) + "</td></tr>\n";
    out += "</table>\n";
  }
  return out + "</body></html>\n";
}

}  // namespace qvr::session
