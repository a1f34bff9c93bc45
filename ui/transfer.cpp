// Upload and download of a data set through the session, and a stored data
// set opened offline.
#include <fstream>
#include <sstream>

#include "session/report.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "session/values.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

constexpr const char* kAbortProcess = "__QVR__abort_process";

}  // namespace

void App::loadDataSet(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::stringstream text;
  text << in.rdbuf();
  const json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded()) throw session::DataSetRefused("data set refused: " + file + " is not JSON");
  const session::DataSet set = session::checkDataSet(host_, parsed, transferSettings());
  storedDevice_ = set.device;
  storedDeviceId_ = set.deviceId;
  for (const auto& [name, value] : set.values) host_.setValue(name, value);
  const auto lines = tableLineVariables(host_);
  for (std::size_t k = 0; k < lines.size() && k < set.table.size(); ++k) {
    host_.setValue(lines[k].first, set.table[k].level);
    host_.setValue(lines[k].second, set.table[k].volume);
  }
}

json App::upload() {
  if (!online()) {
    // Offline the configuration is the host's: saved as it stands now.
    json set = session::dataSetOf(host_, transferSettings(), storedDevice_, storedDeviceId_);
    json report = {{"values", set["values"].size()}, {"tableLines", set["table"].size()}, {"offline", true}};
    return {{"dataSet", set}, {"report", report}};
  }
  try {
    json set = session::upload(host_, *model_, transport(), transferSettings());
    json report = {{"values", set["values"].size()}, {"tableLines", set["table"].size()}};
    return {{"dataSet", set}, {"report", report}};
  } catch (const session::TransferError& e) {
    throw ApiError(kHostFailure, std::string("upload failed: ") + e.what());
  }
}

json App::download(const json& body) {
  const std::string lang = language(query_);
  const auto settings = transferSettings();
  session::DataSet set;
  try {
    set = session::checkDataSet(host_, body, settings);
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kBadRequest, e.what());
  }
  hart::Transport& device = transport();
  std::int64_t verdict = static_cast<std::int64_t>(session::numberOf(host_.value(kAbortProcess)).value_or(0));
  json report;
  try {
    report = session::download(host_, *model_, device, set, settings);
  } catch (const session::DataSetRefused& e) {
    throw ApiError(kBadRequest, e.what());
  }
  // The hooks' verdicts, one after each hook, in words.
  json verdicts = json::array();
  for (const auto& hook : report["hooks"]) {
    if (hook.contains("changed") && hook["changed"].contains(kAbortProcess)) {
      const json& after = hook["changed"][kAbortProcess]["after"];
      if (after.is_number()) verdict = after.get<std::int64_t>();
    }
    verdicts.push_back({{"hook", hook.value("method", "")}, {"verdict", enumText(kAbortProcess, verdict, lang)}});
  }
  return {{"report", report}, {"verdicts", verdicts}};
}

}  // namespace qvr::ui
