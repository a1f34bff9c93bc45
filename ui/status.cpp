// What the device reports while it runs: the observed values of the trend
// menu and the diagnosis (device status, additional status, errors, the
// configuration changed flag).
#include <cmath>

#include "session/exchange_json.hpp"
#include "session/menus.hpp"
#include "session/values.hpp"
#include "simulator/simulator.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"
#include "ui/device_words.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

constexpr const char* kTrendMenu = "menuObserveTrend";
constexpr const char* kStatusCommand = "48";  // read additional transmitter status
constexpr const char* kDeviceStatus = "device_status";
constexpr const char* kAdditionalStatus = "xmtr_specific_status_";
constexpr int kAdditionalBytes = 6;
constexpr std::int64_t kConfigurationChanged = 0x40;
constexpr const char* kResetMethod = "Reset_Config_changed_Flag";

}  // namespace

void App::moveLevel() {
  auto* simulator = device_ ? device_->simulator() : nullptr;
  if (!options_.levelMotion || !simulator) return;
  constexpr double kTurn = 6.283185307179586;
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const double period = static_cast<double>(options_.levelMotion->period.count());
  simulator->setValue("parMeasuredDistance",
                      stillDistance_ + options_.levelMotion->amplitude * std::sin(kTurn * t / period));
}

json App::trend(const Params& params) {
  const std::string lang = language(params);
  transport();  // 409 offline
  moveLevel();
  if (!host_.menu(kTrendMenu)) throw ApiError(kHostFailure, std::string("the description has no ") + kTrendMenu);
  json values = json::array();
  for (const auto& shown : session::menuVariables(host_, kTrendMenu)) {
    const std::string& name = shown.item;
    json entry = {{"name", name}};
    try {
      readDependenciesOf(name);  // the display format follows device values
      const json transfer = transferRead(name);
      if (transfer.contains("failed")) entry["error"] = transfer["failed"];
    } catch (const std::invalid_argument& e) {
      entry["error"] = e.what();
    }
    auto var = computedVariable(name);
    const json value = valueObject(name, lang);
    entry["label"] = pageText(var->label, lang, name);
    entry["raw"] = value["raw"];
    entry["display"] = value["display"];
    entry["unit"] = value["unit"];
    values.push_back(entry);
  }
  requireConnection();  // a device gone during the poll: no trend point
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  return {{"time", ms.count()}, {"values", values}};
}

json App::diagnosis(const Params& params) {
  const std::string lang = language(params);
  const json status = tool::send(host_, transport(), kStatusCommand, -1, lang);
  if (status.contains("failed"))
    throw ApiError(failureStatus(status), "reading the status: " + status["failed"].get<std::string>());
  // The texts of the bits are those of the component's status variables
  // (the host's words where it has them only in English).
  auto bitsOf = [&](const std::string& variable) {
    const auto value = static_cast<std::int64_t>(session::numberOf(host_.value(variable)).value_or(0));
    auto var = computedVariable(variable);
    auto bits = session::bitStates(*var, value, lang);  // one per entry, in the entries' order
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (const auto& entry = var->type->bitEnumEntries[i].second) bits[i].text = pageText(entry->description, lang);
    return bits;
  };
  json device = json::array();
  for (const auto& [bit, text, set] : bitsOf(kDeviceStatus))
    device.push_back({{"bit", bit}, {"text", text}, {"set", set}});
  json additional = json::array();
  for (int byte = 0; byte < kAdditionalBytes; ++byte)
    for (const auto& [bit, text, set] : bitsOf(kAdditionalStatus + std::to_string(byte)))
      additional.push_back({{"byte", byte}, {"bit", bit}, {"text", text}, {"set", set}});
  auto errorText = [&](const std::string& variable) {
    const json transfer = transferRead(variable);
    if (transfer.contains("failed"))
      throw ApiError(failureStatus(transfer), "reading " +
                                                  pageLabel(computedVariable(variable)->label, lang, variable) + ": " +
                                                  transfer["failed"].get<std::string>());
    return valueObject(variable, lang)["display"];
  };
  const auto statusByte = static_cast<std::int64_t>(session::numberOf(host_.value(kDeviceStatus)).value_or(0));
  return {{"deviceStatus", device},
          {"additionalStatus", additional},
          {"actualError", errorText("parActualError")},
          {"lastError", errorText("parLastError")},
          {"configChanged", (statusByte & kConfigurationChanged) != 0},
          {"resetMethod", kResetMethod}};
}

}  // namespace qvr::ui
