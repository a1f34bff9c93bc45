// Upload and download of a data set through the session, their cancel, and
// a stored data set opened offline.
#include <optional>
#include <set>

#include "session/link.hpp"
#include "session/report.hpp"
#include "session/table.hpp"
#include "session/values.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"

namespace qvr::ui {

using nlohmann::json;

void App::loadDataSet(const std::string& file) {
  const session::DataSet set = session::checkDataSet(host_, session::readDataSetFile(file), transferSettings());
  storedDevice_ = set.device;
  storedDeviceId_ = set.deviceId;
  for (const auto& [name, value] : set.values) host_.setValue(name, value);
  const auto lines = session::tableLineVariables(host_);
  for (std::size_t k = 0; k < lines.size() && k < set.table.size(); ++k) {
    host_.setValue(lines[k].first, set.table[k].level);
    host_.setValue(lines[k].second, set.table[k].volume);
  }
}

namespace {

// An access code given in a body: a whole number.
std::optional<std::int64_t> codeMember(const json& body) {
  if (!body.is_object() || !body.contains("accessCode") || body["accessCode"].is_null()) return std::nullopt;
  const json& code = body["accessCode"];
  if (code.is_number_integer()) return code.get<std::int64_t>();
  if (code.is_string()) {
    const std::string text = code.get<std::string>();
    std::size_t used = 0;
    try {
      const long long value = std::stoll(text, &used);
      if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
  }
  throw ApiError(kBadRequest, "\"accessCode\" is a whole number");
}

}  // namespace

// While an upload or a download runs: other requests are refused at once
// and a cancel reaches it. A cancel left from before does not stop it.
class App::Transferring {
 public:
  explicit Transferring(App& app) : app_(app) {
    app_.cancel_.clear();
    app_.transferring_ = true;
  }
  ~Transferring() { app_.transferring_ = false; }
  Transferring(const Transferring&) = delete;
  Transferring& operator=(const Transferring&) = delete;

 private:
  App& app_;
};

json App::cancel() {
  // Taken by the transfer before its next exchange; its own answer tells
  // what it left behind.
  if (transferring_) {
    cancel_.request();
    return {{"cancelling", "transfer"}};
  }
  if (runner_.abort()) return {{"cancelling", "method"}};
  throw ApiError(kConflict, "nothing is running that could be cancelled");
}

json App::upload(const json& body) {
  if (!online()) {
    // Offline the configuration is the host's: saved as it stands now.
    json set = session::dataSetOf(host_, transferSettings(), storedDevice_, storedDeviceId_);
    json report = {{"values", set["values"].size()}, {"tableLines", set["table"].size()}, {"offline", true}};
    return {{"dataSet", set}, {"report", report}};
  }
  transport();  // 502 when the device is lost
  session::TransferSettings settings = transferSettings();
  // The data set's access code is what a later download unlocks with: it is
  // given (or the settings' user code), never a 0 nobody chose.
  settings.dataSetCode = codeMember(body);
  if (!settings.dataSetCode) settings.dataSetCode = options_.dataSetCode;
  if (!settings.dataSetCode)
    throw ApiError(kBadRequest,
                   "an upload needs the data set's access code (the code a download of the set unlocks the device "
                   "with): give \"accessCode\"",
                   json::object({{"needsCode", true}}));
  if (!session::unlocks(*settings.dataSetCode))
    throw ApiError(kBadRequest,
                   "the access code given does not unlock the device: a download of the data set would be stopped",
                   json::object({{"needsCode", true}}));
  try {
    const Transferring running(*this);
    json set = session::upload(host_, *model_, transport(), settings);
    json report = {{"values", set["values"].size()}, {"tableLines", set["table"].size()}};
    return {{"dataSet", set}, {"report", report}};
  } catch (const session::TransferCancelled& e) {
    throw ApiError(kConflict, std::string(e.what()) + ": no data set was made", json::object({{"cancelled", true}}));
  } catch (const session::TransferError& e) {
    throw ApiError(connected() ? kRefused : kNoAnswer, std::string("upload failed: ") + e.what());
  }
}

json App::download(const json& body) {
  const std::string lang = language(query_);
  session::TransferSettings settings = transferSettings();
  // The data set itself, or {"dataSet", "accessCode"} with the code to put in.
  const bool wrapped = body.contains("dataSet") && body["dataSet"].is_object();
  session::DataSet set;
  try {
    set = session::checkDataSet(host_, wrapped ? body["dataSet"] : body, settings);
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kBadRequest, e.what());
  }
  if (const auto code = codeMember(body)) set.setCode(*code);
  hart::Transport& device = transport();
  // A code that does not unlock makes the download hooks stop it after they
  // changed the device's access code: ask for one before anything is sent.
  if (!set.code() || !session::unlocks(*set.code()))
    throw ApiError(kBadRequest,
                   std::string("the data set's access code (") + session::kDataSetCode +
                       ") does not unlock the device: give the code to download with as \"accessCode\"",
                   json::object({{"needsCode", true}}));
  // A device lost midway is reached again so that it is locked again.
  settings.reconnect = [this] { return device_->reconnect(host_).ok(); };
  std::int64_t verdict = static_cast<std::int64_t>(session::numberOf(host_.value(session::kAbortProcess)).value_or(0));
  json report;
  try {
    const Transferring running(*this);
    report = session::download(host_, *model_, device, set, settings);
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kRefused, e.what());
  } catch (const session::TransferError& e) {
    throw ApiError(connected() ? kRefused : kNoAnswer, std::string("download failed: ") + e.what());
  }
  // The hooks' verdicts, one after each hook, in words.
  json verdicts = json::array();
  for (const auto& hook : report["hooks"]) {
    if (hook.contains("changed") && hook["changed"].contains(session::kAbortProcess)) {
      const json& after = hook["changed"][session::kAbortProcess]["after"];
      if (after.is_number()) verdict = after.get<std::int64_t>();
    }
    verdicts.push_back(
        {{"hook", hook.value("method", "")}, {"verdict", enumText(session::kAbortProcess, verdict, lang)}});
  }
  json out = {{"report", report}, {"verdicts", verdicts}};
  // A cancelled download is one that stopped: what the device took is read
  // back below, as after any stop.
  if (report.value("cancelled", false)) out["cancelled"] = true;

  // What the device did not confirm, in words; empty when it took it all.
  std::string failure;
  bool lostOnTheWay = !connected();
  if (report.contains("stopped")) {
    const std::string why = report["stopped"].get<std::string>();
    failure = "stopped: " + why;
    if (!report.value("restored", true)) failure += std::string("; ") + session::kMayBeLeftUnlocked;
    lostOnTheWay = lostOnTheWay || report.value("connectionLost", false);
  } else if (report.contains("notWritten") && !report["notWritten"].empty()) {
    std::string names;
    for (const auto& name : report["notWritten"]) names += (names.empty() ? "" : ", ") + name.get<std::string>();
    failure = "the device did not take " + names;
  }  // a hook's failed exchange is a stop of the download already
  if (failure.empty()) return out;
  std::set<std::string> written;
  if (report.contains("written"))
    for (const auto& name : report["written"]) written.insert(name.get<std::string>());
  // What the device holds now of what was written.
  json readBack = json::array();
  for (const auto& name : written) {
    if (!connected()) break;
    const json transfer = transferRead(name);
    json entry = {{"name", name}, {"value", valueObject(name, lang)}};
    if (transfer.contains("failed")) entry["error"] = transfer["failed"];
    readBack.push_back(entry);
  }
  out["readBack"] = readBack;
  throw ApiError(lostOnTheWay ? kNoAnswer : kRefused, failure, out);
}

}  // namespace qvr::ui
