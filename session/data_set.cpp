#include "session/data_set.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "codec/client.hpp"
#include "host/type_codes.hpp"
#include "refhost/langtext.hpp"
#include "session/device.hpp"
#include "session/exchange.hpp"
#include "session/link.hpp"
#include "session/menus.hpp"
#include "session/quote.hpp"
#include "session/report.hpp"
#include "session/run.hpp"
#include "session/table.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"
#include "support/settings.hpp"

namespace qvr::session {

namespace {

using host::TypeCode;
using nlohmann::json;

constexpr const char* kAccessCode = "parOperationCode";
// The device's access code before a download, as the pre-download hook read it.
constexpr const char* kAccessCodeBefore = "parOperationCode_BACKUP";
constexpr std::size_t kHostSideClass = 12;

constexpr const char* kInitUpload = "__QVR__init_upload";
constexpr const char* kPreUpload = "__QVR__pre_upload";
constexpr const char* kPostUpload = "__QVR__post_upload";
constexpr const char* kInitDownload = "__QVR__init_download";
constexpr const char* kPreDownload = "__QVR__pre_download";
constexpr const char* kPostDownload = "__QVR__post_download";

// ---- what the description says ----

bool hostSide(const refhost::RefVariable& var) { return var.classFlags[kHostSideClass].value_or(false); }

std::int32_t typeCodeOf(const refhost::RefVariable& var) {
  if (!var.type || !var.type->typeCode) throw TransferError(var.name() + " has no type");
  return *var.type->typeCode;
}

// The variables of the upload menu, each once, in menu order.
std::vector<MenuEntry> uploadEntries(refhost::Host& host, const std::string& menu) {
  if (!host.model() || !host.menu(menu)) throw TransferError("no upload menu '" + menu + "' in the description");
  return menuVariables(host, menu);
}

std::set<std::string> tableNames(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::set<std::string> names;
  for (const auto& [level, volume] : lines) names.insert({level, volume});
  return names;
}

std::int64_t integerValue(const host::Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : -1;
  return -1;
}

json identityJson(const Identity& id, std::int64_t deviceId) {
  return {{"manufacturer_id", id.manufacturerId},
          {"device_type", id.deviceType},
          {"device_revision", id.deviceRevision},
          {"device_id", deviceId}};
}

// ---- values in a data set ----

json floatJson(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  return d;
}

std::optional<double> floatFrom(const json& j) {
  if (j.is_number()) return j.get<double>();
  if (j == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (j == "inf") return std::numeric_limits<double>::infinity();
  if (j == "-inf") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// A value as the variable's type writes it into a data set. A value that
// was never set shows as the type's zero.
json dataSetValue(const refhost::RefVariable& var, const host::Value& v) {
  const std::int32_t code = typeCodeOf(var);
  const auto* i = std::get_if<std::int64_t>(&v);
  const auto* d = std::get_if<double>(&v);
  const auto* s = std::get_if<std::string>(&v);
  if (host::is(code, TypeCode::Float)) return floatJson(d ? *d : i ? static_cast<double>(*i) : 0.0);
  if (host::is(code, TypeCode::Ascii)) return s ? *s : std::string();
  if (host::is(code, TypeCode::Date)) return s ? *s : dateText(i ? *i : 0);
  if (i) return *i;
  if (d && std::isfinite(*d) && std::trunc(*d) == *d) return static_cast<std::int64_t>(*d);
  return valueJson(v);
}

[[noreturn]] void refuse(const std::string& why) { throw DataSetRefused("data set refused: " + why); }

// The value a data set entry gives, checked against the variable's type on
// the wire.
host::Value checkedValue(const std::string& name, const refhost::RefVariable& var, const json& entry) {
  if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
    refuse(name + ": an entry is {\"type\", \"value\"}");
  const std::int32_t code = typeCodeOf(var);
  if (entry["type"] != kindName(code))
    refuse(name + " has the type " + kindName(code) + ", the data set gives " + shortened(entry["type"].dump()));
  const json& j = entry["value"];
  host::Value value;
  if (host::is(code, TypeCode::Float)) {
    const auto d = floatFrom(j);
    if (!d) refuse(name + " cannot hold " + shortened(j.dump()) + ": not a number");
    value = *d;
  } else if (host::is(code, TypeCode::Ascii) || host::is(code, TypeCode::Date)) {
    if (!j.is_string()) refuse(name + " cannot hold " + shortened(j.dump()) + ": not a text");
    if (host::is(code, TypeCode::Date) && !isCalendarDate(j.get<std::string>()))
      refuse(name + " cannot hold " + shortened(j.dump()) + ": " + kNotADate);
    value = j.get<std::string>();
  } else {
    if (!j.is_number_integer() ||
        (j.is_number_unsigned() && j.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()))
      refuse(name + " cannot hold " + shortened(j.dump()) + ": not a whole number");
    value = j.get<std::int64_t>();
  }
  try {
    const codec::Field field = codec::variableField(name, code, var.type->size.value_or(0));
    codec::encodeFields(std::vector<codec::Field>{field}, [&](const std::string&) { return value; });
  } catch (const std::exception& e) {
    refuse(name + " cannot hold " + shortened(j.dump()) + ": " + e.what());
  }
  return value;
}

double tableValue(const json& line, const char* key, std::size_t number) {
  const std::string where = "table line " + std::to_string(number) + " ";
  if (!line.is_object() || !line.contains(key)) refuse(where + "has no \"" + key + "\"");
  const auto d = floatFrom(line[key]);
  if (!d) refuse(where + key + " " + shortened(line[key].dump()) + " is not a number");
  if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max())
    refuse(where + key + " " + shortened(line[key].dump()) + " is beyond single precision");
  return *d;
}

std::int64_t identityField(const json& device, const char* key) {
  if (!device.contains(key) || !device[key].is_number_integer())
    refuse("\"device\" has no whole number \"" + std::string(key) + "\"");
  return device[key].get<std::int64_t>();
}

// ---- exchanges ----

json transferJson(const VariableTransfer& t, bool showCodes) {
  json out = {{"variable", t.variable},
              {"command", t.command},
              {"number", t.number},
              {"transaction", t.transaction},
              {"request", frameHex(t.result.request, t.requestFields, showCodes)}};
  if (t.index) out["index"] = *t.index;
  out["reply"] = t.result.reply ? json(frameHex(*t.result.reply, t.replyFields, showCodes)) : json(nullptr);
  if (t.result.ok) {
    json code = {{"code", t.result.responseCode}};
    if (t.result.responseType) {
      code["type"] = *t.result.responseType;
      code["description"] = refhost::chooseSegment(t.result.responseDescription, "en");
    }
    out["responseCode"] = code;
  } else {
    out["error"] = t.result.error;
  }
  return out;
}

// Follows a transfer's parts for settings.progress, and takes a cancel
// (settings.cancel) before the next exchange: the transfer asks
// cancelled() before each exchange of its own, and a hook run here ends
// its next exchange in abort.
class Steps {
 public:
  Steps(refhost::Host& host, const TransferSettings& settings, std::string what)
      : host_(host), settings_(settings), what_(std::move(what)), lineVariable_(tableItems(host).progress) {}

  void plan(std::size_t of) { of_ = of; }
  // `step` parts are done; `doing` is in hand now.
  void at(std::size_t step, std::string doing) {
    step_ = std::min(step, of_);
    if (settings_.progress) settings_.progress({what_, std::move(doing), step_, of_});
  }
  bool cancelled() const { return settings_.cancel && settings_.cancel->requested(); }

  // Runs a hook as the host runs any method; returns the run's report. The
  // table lines it moves advance the progress (the table's progress
  // variable names the line in transfer). When `cancellable`, a cancel
  // ends its next exchange in abort; stopTaken() tells whether it did.
  json hook(host::IDDDataModel& model, const char* name, bool cancellable) {
    at(step_, name);
    const std::size_t base = step_;
    auto& services = host_.methods;
    // The host's own stop and observer (a command line's exchange count)
    // still hear the hook.
    const auto stopBefore = services.stopRequested;
    const auto observeBefore = services.observe;
    stopTaken_ = false;
    if (cancellable)
      services.stopRequested = [this, stopBefore] {
        if (stopBefore && stopBefore()) return true;
        // Once: what runs after the abort (its abort methods) runs undisturbed.
        if (stopTaken_ || !cancelled()) return false;
        stopTaken_ = true;
        return true;
      };
    services.observe = [this, base, name, observeBefore](const refhost::MethodEvent& event) {
      if (observeBefore) observeBefore(event);
      const auto* assigned = std::get_if<refhost::AssignmentEvent>(&event);
      if (!assigned || assigned->variable != lineVariable_) return;
      const auto line = numberOf(assigned->value).value_or(0);
      if (line >= 1 && line <= static_cast<double>(kTableLines))
        at(base + static_cast<std::size_t>(line),
           std::string(name) + ": table line " + std::to_string(static_cast<int>(line)));
    };
    RunOptions options;
    options.showCodes = settings_.showCodes;
    json run;
    try {
      run = runMethod(host_, model, name, options);
    } catch (...) {
      services.stopRequested = stopBefore;
      services.observe = observeBefore;
      throw;
    }
    services.stopRequested = stopBefore;
    services.observe = observeBefore;
    return run;
  }
  bool stopTaken() const { return stopTaken_; }

 private:
  refhost::Host& host_;
  const TransferSettings& settings_;
  std::string what_;
  std::string lineVariable_;
  std::size_t step_ = 0, of_ = 0;
  bool stopTaken_ = false;
};

// Why a hook's run ended in abort: its last failed exchange or prompt.
std::string abortReason(const json& run) {
  std::string why = std::string(run["method"].get<std::string>()) + " ended in abort";
  for (const auto& step : run["steps"])
    if (step.value("aborts", false) || step.value("answer", "") == "abort")
      return why + " (" + (step.contains("error") ? step["error"].get<std::string>() : step.dump()) + ")";
  return why;
}

// The text of __QVR__abort_process's value, as its enumeration gives it.
std::string abortProcessText(refhost::Host& host, std::int64_t value) {
  if (auto var = computedVariable(host, kAbortProcess))
    if (auto text = enumEntryText(*var, value, "en")) return *text;
  return std::string(kAbortProcess) + " is " + std::to_string(value);
}

void requireIdentified(refhost::Host& host, hart::Transport& transport) {
  const auto id = identify(host, transport);
  if (!id.ok) throw TransferError("the device did not identify itself: " + id.error);
}

}  // namespace

Identity identityOf(const refhost::Host& host) {
  return {integerValue(host.value("manufacturer_id")), integerValue(host.value("device_type")),
          integerValue(host.value("transmitter_revision"))};
}

std::int64_t deviceIdOf(const refhost::Host& host) { return integerValue(host.value("device_id")); }

bool downloadWrites(refhost::Host& host, const std::string& variable, bool readOnlyInMenu) {
  if (readOnlyInMenu) return false;
  auto var = computedVariable(host, variable);
  if (!var || hostSide(*var)) return false;
  return parameterIndex(host, variable) || carrier(host, variable, true);
}

bool unlocks(std::int64_t code) {
  const auto codes = support::accessCodes();
  for (const auto user : codes->user)
    if (user == code) return true;
  return false;
}

std::optional<std::int64_t> DataSet::code() const {
  for (const auto& [name, value] : values)
    if (name == kDataSetCode) return integerValue(value);
  return std::nullopt;
}

void DataSet::setCode(std::int64_t code) {
  for (auto& [name, value] : values)
    if (name == kDataSetCode) {
      value = code;
      return;
    }
  values.emplace_back(kDataSetCode, code);
}

std::string describe(const Identity& id) {
  return "manufacturer " + std::to_string(id.manufacturerId) + ", device type " + std::to_string(id.deviceType) +
         ", device revision " + std::to_string(id.deviceRevision);
}

std::string describe(const TransferProgress& p) {
  return p.what + ": " + p.doing + " (" + std::to_string(p.step) + " of " + std::to_string(p.of) + ")";
}

std::optional<Identity> identityFromServerName(const std::string& serverName) {
  unsigned maker = 0, type = 0, revision = 0, ddRevision = 0;
  char tail = 0;
  if (std::sscanf(serverName.c_str(), "QVR%2x_%2x_%2x%2x%c", &maker, &type, &revision, &ddRevision, &tail) < 4)
    return std::nullopt;
  return Identity{static_cast<std::int64_t>(maker), static_cast<std::int64_t>(type),
                  static_cast<std::int64_t>(revision)};
}

TransferSettings transferSettingsOf(host::IKernelInformation& kernel) {
  const auto identity = identityFromServerName(kernel.ServerName());
  if (!identity)
    throw std::runtime_error("the component's server name does not tell its device: " + kernel.ServerName());
  TransferSettings settings;
  settings.uploadMenu = kernel.StdMenuEntry(1);
  settings.description = *identity;
  return settings;
}

json readDataSetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded()) throw DataSetRefused("data set refused: " + path + " is not JSON");
  return parsed;
}

json upload(refhost::Host& host, host::IDDDataModel& model, hart::Transport& transport,
            const TransferSettings& settings) {
  Steps steps(host, settings, "upload");
  auto stopWhenCancelled = [&] {
    if (steps.cancelled()) throw TransferCancelled(std::string("upload ") + kCancelledByUser);
  };
  // Every value of the data set is read anew; one that a reply of this
  // upload already brought (command 0's identity, a hook's read, a command
  // that carries several) is not read twice.
  const auto menuEntries = uploadEntries(host, settings.uploadMenu);
  for (const auto& entry : menuEntries) host.markStale(entry.item);
  // The init hook, every value, the table's lines (the pre-upload hook), the
  // post-upload hook; the reads are counted anew after the init hook.
  steps.plan(1 + menuEntries.size() + kTableLines + 1);
  stopWhenCancelled();
  requireIdentified(host, transport);
  const Identity device = identityOf(host);
  if (!(device == settings.description))
    throw TransferError("the device is " + describe(device) + ", the description is for " +
                        describe(settings.description));
  attach(host, transport);
  auto run = [&](const char* name) {
    stopWhenCancelled();
    const json r = steps.hook(model, name, true);
    if (steps.stopTaken()) stopWhenCancelled();
    if (r["aborted"] || r.contains("error"))
      throw TransferError(r.contains("error") ? std::string(name) + ": " + r["error"].get<std::string>()
                                              : abortReason(r));
    // A hook whose exchange failed without aborting (its handling lets "no
    // device" pass) did not read what the data set needs.
    if (const std::string failed = failedExchange(r); !failed.empty())
      throw TransferError(std::string(name) + ": " + failed);
  };
  run(kInitUpload);
  const auto entries = uploadEntries(host, settings.uploadMenu);
  const auto lines = tableLineVariables(host);
  const auto table = tableNames(lines);
  std::vector<std::string> toRead;  // the pre-upload hook reads the table
  for (const auto& entry : entries) {
    if (table.count(entry.item)) continue;
    auto var = computedVariable(host, entry.item);
    if (!var) throw TransferError("the upload menu names " + entry.item + ", which is not a declared variable");
    if (!hostSide(*var)) toRead.push_back(entry.item);
  }
  steps.plan(1 + toRead.size() + kTableLines + 1);
  for (std::size_t k = 0; k < toRead.size(); ++k) {
    const std::string& name = toRead[k];
    steps.at(1 + k, "reading " + name);
    if (host.fromDevice(name)) continue;
    stopWhenCancelled();
    const VariableTransfer t = readVariable(host, transport, name);
    if (!t.succeeded())
      throw TransferError(
          "reading " + name + ": " +
          (t.result.ok ? "the device answered " + std::to_string(t.result.responseCode) : t.result.error));
  }
  steps.at(1 + toRead.size(), kPreUpload);
  run(kPreUpload);
  steps.at(1 + toRead.size() + kTableLines, kPostUpload);
  run(kPostUpload);
  if (settings.dataSetCode) host.setValue(kDataSetCode, *settings.dataSetCode);
  return dataSetOf(host, settings, device, deviceIdOf(host));
}

json dataSetOf(refhost::Host& host, const TransferSettings& settings, const Identity& device, std::int64_t deviceId) {
  const auto entries = uploadEntries(host, settings.uploadMenu);
  const auto lines = tableLineVariables(host);
  const auto table = tableNames(lines);
  json values = json::object();
  for (const auto& entry : entries) {
    if (table.count(entry.item)) continue;
    auto var = computedVariable(host, entry.item);
    values[entry.item] = {{"type", kindName(typeCodeOf(*var))}, {"value", dataSetValue(*var, host.value(entry.item))}};
  }
  json tableJson = json::array();
  for (const auto& [level, volume] : lines) {
    auto levelVar = computedVariable(host, level), volumeVar = computedVariable(host, volume);
    tableJson.push_back({{"level", dataSetValue(*levelVar, host.value(level))},
                         {"volume", dataSetValue(*volumeVar, host.value(volume))}});
  }
  return {{"format", kDataSetFormat},
          {"version", kDataSetVersion},
          {"device", identityJson(device, deviceId)},
          {"values", values},
          {"table", tableJson}};
}

DataSet checkDataSet(refhost::Host& host, const json& set, const TransferSettings& settings) {
  if (!set.is_object()) refuse("a data set is a JSON object");
  if (!set.contains("format") || set["format"] != kDataSetFormat)
    refuse("not a data set (\"format\" is not \"" + std::string(kDataSetFormat) + "\")");
  if (!set.contains("version") || set["version"] != kDataSetVersion)
    refuse("data set format version " +
           (set.contains("version") ? shortened(set["version"].dump()) : std::string("(none)")) +
           " is unknown; this host reads version " + std::to_string(kDataSetVersion));
  if (!set.contains("device") || !set["device"].is_object()) refuse("no \"device\"");
  DataSet out;
  const json& device = set["device"];
  out.device = {identityField(device, "manufacturer_id"), identityField(device, "device_type"),
                identityField(device, "device_revision")};
  out.deviceId = identityField(device, "device_id");
  if (!(out.device == settings.description))
    refuse("it belongs to another device (" + describe(out.device) + "), the description is for " +
           describe(settings.description));

  if (!set.contains("values") || !set["values"].is_object()) refuse("no \"values\"");
  const auto entries = uploadEntries(host, settings.uploadMenu);
  const auto lines = tableLineVariables(host);
  const auto table = tableNames(lines);
  std::set<std::string> carried;
  for (const auto& entry : entries)
    if (!table.count(entry.item)) carried.insert(entry.item);
  const json& values = set["values"];
  for (const auto& [name, entry] : values.items())
    if (!carried.count(name))
      refuse(shortened(name) + " is not a variable of a data set (" + settings.uploadMenu + ")");
  for (const auto& entry : entries) {
    if (!values.contains(entry.item)) continue;
    auto var = computedVariable(host, entry.item);
    out.values.emplace_back(entry.item, checkedValue(entry.item, *var, values[entry.item]));
  }

  if (!set.contains("table") || !set["table"].is_array() || set["table"].size() != kTableLines)
    refuse("\"table\" must hold " + std::to_string(kTableLines) + " lines");
  for (std::size_t k = 0; k < kTableLines; ++k)
    out.table.push_back({tableValue(set["table"][k], "level", k + 1), tableValue(set["table"][k], "volume", k + 1)});
  return out;
}

json download(refhost::Host& host, host::IDDDataModel& model, hart::Transport& transport, const DataSet& set,
              const TransferSettings& settings) {
  json report = {{"device", identityJson(set.device, set.deviceId)},
                 {"hooks", json::array()},
                 {"reads", json::array()},
                 {"writes", json::array()},
                 {"refused", json::array()}};
  // The data set's values become the host's; then command 0 makes the
  // device's own identity the host's again, so that requests reach it.
  // They are the data set's, not the device's, until the device takes them.
  auto take = [&host](const std::string& name, const host::Value& value) {
    host.setValue(name, value);
    host.markStale(name);
  };
  for (const auto& [name, value] : set.values) take(name, value);
  const auto lines = tableLineVariables(host);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    take(lines[k].first, set.table[k].level);
    take(lines[k].second, set.table[k].volume);
  }
  // The init and pre-download hooks, every value, the table's lines and the
  // rest of the post-download hook; the writes are counted anew once the
  // device's access code tells which it takes.
  Steps steps(host, settings, "download");
  steps.plan(2 + set.values.size() + kTableLines + 1);
  auto cancelledNow = [&] {
    if (!steps.cancelled()) return false;
    report["stopped"] = kCancelledByUser;
    report["cancelled"] = true;
    return true;
  };
  if (cancelledNow()) return report;  // nothing was sent
  requireIdentified(host, transport);
  if (const Identity device = identityOf(host); !(device == set.device))
    throw DataSetRefused("data set refused: it belongs to " + describe(set.device) + ", the device is " +
                         describe(device));
  attach(host, transport);

  // The post-download hook locks the device again: it is not cut short.
  auto runHook = [&](const char* name) {
    const bool cancellable = name != std::string_view(kPostDownload);
    if (cancellable && cancelledNow()) return false;
    const json r = steps.hook(model, name, cancellable);
    report["hooks"].push_back(r);
    if (steps.stopTaken()) {
      report["stopped"] = kCancelledByUser;
      report["cancelled"] = true;
    } else if (r.contains("error"))
      report["stopped"] = std::string(name) + ": " + r["error"].get<std::string>();
    else if (r["aborted"])
      report["stopped"] = abortReason(r);
    else if (const std::string failed = failedExchange(r); !failed.empty())
      report["stopped"] = std::string(name) + ": " + failed;  // what it did is not confirmed
    return !report.contains("stopped");
  };
  auto verdict = [&] {
    const std::int64_t reason = integerValue(host.value(kAbortProcess));
    if (reason != 0) report["stopped"] = abortProcessText(host, reason);
    return reason == 0;
  };
  if (!runHook(kInitDownload) || !verdict()) return report;
  steps.at(1, kPreDownload);
  if (!runHook(kPreDownload) || !verdict()) return report;

  // The pre-download hook changed the device's access code; the write rules
  // the component computes follow the code the device now has.
  const VariableTransfer code = readVariable(host, transport, kAccessCode);
  report["reads"].push_back(transferJson(code, settings.showCodes));

  const auto entries = uploadEntries(host, settings.uploadMenu);
  const auto table = tableNames(lines);
  std::map<std::string, bool> readOnly;
  for (const auto& e : entries) readOnly[e.item] = e.readOnly;
  std::vector<std::string> names;
  for (const auto& [name, value] : set.values) names.push_back(name);
  const std::vector<std::string> order = writeOrder(host, names);

  // A value the device refuses may depend on another one written later (a
  // customer unit on the level mode): what the device refused is tried
  // again as long as a pass gets further.
  std::vector<std::string> writable;
  for (const auto& name : order) {
    if (table.count(name) || !downloadWrites(host, name, readOnly[name])) continue;
    // A variable whose handling the component leaves to the host is
    // readable and writable.
    if (writableNow(*computedVariable(host, name))) writable.push_back(name);
  }
  steps.plan(2 + writable.size() + kTableLines + 1);
  std::size_t attempts = 0;
  std::set<std::string> asked;
  for (const auto& [name, value] : set.values) asked.insert(name);
  const WriteOptions writeOptions{asked, false};
  std::set<std::string> written;
  std::vector<std::string> refusedNames;
  for (std::vector<std::string> pass = writable; !pass.empty() && !report.contains("stopped"); pass = refusedNames) {
    // Commands that write several variables at once, and what they wrote.
    std::map<std::pair<std::string, std::int32_t>, bool> sent;
    refusedNames.clear();
    for (const auto& name : pass) {
      const auto via = parameterIndex(host, name) ? std::nullopt : carrier(host, name, true);
      if (via && sent.count(*via)) {
        if (sent[*via]) written.insert(name);
        continue;
      }
      if (cancelledNow()) break;
      steps.at(2 + std::min(attempts++, writable.size()), "writing " + name);
      const VariableTransfer t = writeVariable(host, transport, name, writeOptions);
      report["writes"].push_back(transferJson(t, settings.showCodes));
      if (via) sent[*via] = t.succeeded();
      if (t.succeeded()) {
        written.insert(name);
      } else if (!t.result.reply) {
        report["stopped"] = "the device did not answer writing " + name + ": " + t.failure();
        break;
      } else {
        refusedNames.push_back(name);
      }
    }
    if (refusedNames.size() == pass.size()) break;
  }
  for (const auto& name : refusedNames) report["refused"].push_back(name);
  json notWritten = json::array(), writtenJson = json::array();
  for (const auto& name : writable) (written.count(name) ? writtenJson : notWritten).push_back(name);
  report["written"] = writtenJson;
  report["notWritten"] = notWritten;
  steps.at(2 + writable.size(), kPostDownload);
  // Locked again when the device holds the access code it had before the
  // download (the pre-download hook kept it), whatever became of the table
  // the post-download hook writes first: the device's answer tells.
  auto lockedAgain = [&] {
    const VariableTransfer code = readVariable(host, transport, kAccessCode);
    report["reads"].push_back(transferJson(code, settings.showCodes));
    return code.succeeded() && host.value(kAccessCode) == host.value(kAccessCodeBefore);
  };
  if (!report.contains("stopped")) {
    // A post-download hook that did not run to its end may have left the
    // device unlocked.
    if (!runHook(kPostDownload)) report["restored"] = lockedAgain();
    return report;
  }
  // Stopped midway: the device was unlocked for the download; the
  // post-download hook puts its access code back (and the table), over a
  // line made again if the device had gone.
  const json stopped = report["stopped"];
  report.erase("stopped");
  bool reachable = true;
  if (const auto* link = dynamic_cast<const Link*>(&transport); link && link->lost())
    reachable = settings.reconnect && settings.reconnect();
  bool restored = false;
  if (reachable) {
    runHook(kPostDownload);
    report.erase("stopped");
    restored = lockedAgain();
  }
  report["stopped"] = stopped;
  report["restored"] = restored;
  if (const auto* link = dynamic_cast<const Link*>(&transport)) report["connectionLost"] = link->lost();
  return report;
}

}  // namespace qvr::session
