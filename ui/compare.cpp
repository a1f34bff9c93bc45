// A stored data set compared with the device (offline: with the
// configuration that is open), chosen values of it written through the
// download, and the configuration report.
#include <set>

#include "session/configuration_report.hpp"
#include "session/data_set.hpp"
#include "session/menus.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/table.hpp"
#include "session/text_table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

// The data set of a body: {"dataSet": <data set JSON>}.
const json& dataSetMember(const json& body) {
  if (!body.contains("dataSet") || !body["dataSet"].is_object())
    throw ApiError(kBadRequest, "the body needs \"dataSet\": the data set (the JSON `qvrdd upload` writes)");
  return body["dataSet"];
}

json tableLine(const json& line, const std::string& levelUnit, const std::string& volumeUnit) {
  const auto text = [](const json& v) {
    return v.is_number() ? session::formatNumber(".3f", v.get<double>()).value_or(v.dump()) : v.dump();
  };
  return {{"level", line["level"]},
          {"volume", line["volume"]},
          {"display", text(line["level"]) + " " + levelUnit + " / " + text(line["volume"]) + " " + volumeUnit}};
}

// A value of the file as the variable's display format shows it; an access
// code stays masked.
json fileShown(const std::string& name, const refhost::RefVariable& var, const host::Value& value,
               const std::string& lang) {
  if (session::isAccessCode(name)) return {{"raw", session::kMasked}, {"display", session::kMasked}, {"masked", true}};
  return {{"raw", session::rawJson(value)}, {"display", session::displayText(var, value, lang)}};
}

std::vector<std::pair<double, double>> tableNumbers(const json& table) {
  std::vector<std::pair<double, double>> lines;
  for (const auto& line : table)
    lines.emplace_back(line["level"].is_number() ? line["level"].get<double>() : 1,
                       line["volume"].is_number() ? line["volume"].get<double>() : 1);
  return lines;
}

}  // namespace

bool App::deviceTableRead() {
  const auto lines = session::tableLineVariables(host_);
  const auto allFromDevice = [&] {
    for (const auto& [level, volume] : lines)
      if (!host_.fromDevice(level) || !host_.fromDevice(volume)) return false;
    return true;
  };
  if (!online()) return true;  // the configuration's own table
  if (allFromDevice()) return true;
  // Lines the table editor holds and has not written would be overwritten.
  for (const auto& [level, volume] : lines)
    if (hostEdits_.count(level) || hostEdits_.count(volume)) return false;
  if (!connected()) return false;
  const json run = session::runMethod(host_, *model_, session::tableItems(host_).readMethod);
  return session::failedExchange(run).empty() && allFromDevice();
}

json App::comparison(const json& file, const std::string& lang) {
  session::TransferSettings settings = transferSettings();
  session::DataSet set;
  try {
    set = session::checkDataSet(host_, file, settings);
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kBadRequest, e.what());
  }
  requireConnection();
  std::map<std::string, bool> readOnly;
  for (const auto& entry : session::menuVariables(host_, settings.uploadMenu)) readOnly[entry.item] = entry.readOnly;
  for (const auto& [name, value] : set.values) {
    readDependenciesOf(name);
    readOnce(name);
  }
  const bool tableRead = deviceTableRead();
  // The host's values (the device's, where it gave them) as a data set
  // writes them: compared with the file's in the same form.
  const json now = session::dataSetOf(host_, settings, set.device, set.deviceId);
  json rows = json::array();
  std::size_t differences = 0, notReadCount = 0;
  for (const auto& [name, fileValue] : set.values) {
    auto var = computedVariable(name);
    const bool masked = session::isAccessCode(name);
    const bool onDevice = !online() || deviceVariable(name);
    json row = {{"name", name},
                {"label", labelOf(name, lang)},
                {"unit", unitText(*var, lang)},
                {"file", fileShown(name, *var, fileValue, lang)},
                {"writable", session::downloadWrites(host_, name, readOnly[name])}};
    json device = valueObject(name, lang);
    json differs = nullptr;  // not known: masked, not read, not the device's
    if (!onDevice) {
      device = {{"raw", nullptr}, {"display", ""}, {"unit", ""}, {"onDevice", false}};
    } else if (device.value("read", true) == false) {
      ++notReadCount;
    } else if (!masked) {
      differs = file["values"][name]["value"] != now["values"][name]["value"];
      if (differs.get<bool>()) ++differences;
    }
    row["device"] = device;
    row["differs"] = differs;
    rows.push_back(row);
  }
  // The table, line by line up to the last line either side uses.
  const session::TableItems items = session::tableItems(host_);
  const std::string levelUnit = valueObject(items.levelUnit, lang)["display"];
  const std::string volumeUnit = valueObject(items.volumeUnit, lang)["display"];
  const std::size_t used = std::max(session::tableLinesInUse(tableNumbers(file["table"])),
                                    tableRead ? session::tableLinesInUse(tableNumbers(now["table"])) : 0);
  json table = json::array();
  bool tableDiffers = false;
  for (std::size_t k = 0; k < used; ++k) {
    json line = {{"line", k + 1}, {"file", tableLine(file["table"][k], levelUnit, volumeUnit)}};
    if (tableRead) {
      line["device"] = tableLine(now["table"][k], levelUnit, volumeUnit);
      line["differs"] = file["table"][k] != now["table"][k];
      tableDiffers = tableDiffers || line["differs"].get<bool>();
    } else {
      line["device"] = {{"read", false}, {"display", ""}};
      line["differs"] = nullptr;
    }
    table.push_back(line);
  }
  if (tableDiffers) ++differences;
  return {
      {"against", online() ? "device" : "configuration"},
      {"rows", rows},
      {"table", {{"read", tableRead}, {"differs", tableRead ? json(tableDiffers) : json(nullptr)}, {"lines", table}}},
      {"differences", differences},
      {"notRead", notReadCount + (tableRead ? 0 : 1)}};
}

json App::compare(const json& body) { return comparison(dataSetMember(body), language(query_)); }

json App::compareWrite(const json& body) {
  const std::string lang = language(query_);
  const json& file = dataSetMember(body);
  session::DataSet set;
  try {
    set = session::checkDataSet(host_, file, transferSettings());
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kBadRequest, e.what());
  }
  transport();  // 409 offline, 502 lost
  json request = {{"dataSet", file}};
  if (body.contains("accessCode")) request["accessCode"] = body["accessCode"];
  if (body.contains("names")) {
    // Chosen values: a data set of just those (and the set's access code,
    // which the download hooks unlock the device with). The post-download
    // hook writes the whole table from the host's lines: the file's when
    // the table is chosen, else the device's own, which must be read.
    if (!body["names"].is_array()) throw ApiError(kBadRequest, "\"names\" is a list of the set's variables");
    json part = file;
    part["values"] = json::object();
    for (const auto& name : body["names"]) {
      if (!name.is_string() || !file["values"].contains(name.get<std::string>()))
        throw ApiError(kBadRequest, "not a value of the data set: " + name.dump());
      part["values"][name.get<std::string>()] = file["values"][name.get<std::string>()];
    }
    if (file["values"].contains(session::kDataSetCode))
      part["values"][session::kDataSetCode] = file["values"][session::kDataSetCode];
    if (!body.value("table", false)) {
      if (!deviceTableRead())
        throw ApiError(kConflict,
                       "the device's linearisation table could not be read, and a download writes the whole table: "
                       "choose the table too, or write the whole set");
      part["table"] = session::dataSetOf(host_, transferSettings(), set.device, set.deviceId)["table"];
    }
    request["dataSet"] = part;
  }
  // What the device took is read again for the comparison: the host shows
  // the device's values, not what was sent.
  const auto readAgain = [&](const json& report) {
    if (report.contains("written"))
      for (const auto& name : report["written"]) host_.markStale(name.get<std::string>());
  };
  json out;
  try {
    out = download(request);
  } catch (const ApiError& e) {
    json details = e.details();
    if (details.contains("report")) readAgain(details["report"]);
    try {
      if (connected()) details["comparison"] = comparison(file, lang);
    } catch (const ApiError&) {
      // The download's failure is the one to tell.
    }
    throw ApiError(e.status(), e.what(), details);
  }
  readAgain(out["report"]);
  out["comparison"] = comparison(file, lang);
  return out;
}

json App::report(const Params& params) {
  const std::string lang = language(params);
  static const std::string html = "html";
  const std::string format = param(params, "format", &html);
  if (format != "html" && format != "text") throw ApiError(kBadRequest, "a report's format is \"html\" or \"text\"");
  session::TransferSettings settings = transferSettings();
  requireConnection();
  std::set<std::string> lines;
  for (const auto& [level, volume] : session::tableLineVariables(host_)) lines.insert({level, volume});
  for (const auto& entry : session::menuVariables(host_, settings.uploadMenu)) {
    if (lines.count(entry.item)) continue;
    readDependenciesOf(entry.item);
    readOnce(entry.item);
  }
  const bool tableRead = deviceTableRead();
  const session::ReportDevice device = session::reportDevice(
      online() ? session::identityOf(host_) : storedDevice_, online() ? session::deviceIdOf(host_) : storedDeviceId_,
      options_.kernelInformation ? options_.kernelInformation->ManufacturerName() : "",
      options_.kernelInformation ? options_.kernelInformation->DeviceName() : "");
  const auto given = [this](const std::string& name) { return !notRead(name); };
  const session::ConfigurationReport made = session::configurationReport(
      host_, settings.uploadMenu, lang, given, tableRead, device, session::reportTime(std::chrono::system_clock::now()),
      online() ? "" : options_.dataSetFile);
  json notReadList = json::array();
  for (const auto& name : made.notRead())
    notReadList.push_back({{"name", name}, {"label", name == "table" ? name : session::labelOf(host_, name, lang)}});
  return {{"format", format},
          {"document", format == "html" ? session::reportHtml(made) : session::reportText(made)},
          {"made", made.made},
          {"notRead", notReadList}};
}

}  // namespace qvr::ui
