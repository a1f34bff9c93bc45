#include "simulator/process.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace qvr::simulator {
namespace {

// Loop current limits of the output, mA.
constexpr double kCurrentLow = 3.8;
constexpr double kCurrentHigh = 20.5;
constexpr double kMultidropCurrent = 4.0;

// parLevelUllageMode
constexpr std::int64_t kLevelInCustomerUnit = 0;
constexpr std::int64_t kLevelInDistanceUnit = 1;
constexpr std::int64_t kUllageInCustomerUnit = 2;
constexpr std::int64_t kUllageInDistanceUnit = 3;
// parLinearisation
constexpr std::int64_t kManualTableEntry = 241;
constexpr std::int64_t kTableOn = 4;
constexpr std::int64_t kClearTable = 243;
constexpr std::int64_t kOverspillProtection = 1;  // parOperationMode

// Pairs of variables that are one setting of the device.
constexpr std::pair<const char*, const char*> kTwins[] = {
    {"tag", "parTagNumber"},
    {"polling_address", "parCommAddress"},
    {"response_preambles", "parPreambles"},
};

// The table as (level, volume) pairs of the lines in index order.
std::vector<std::pair<double, double>> tablePoints(const Store& store, const DeviceTable& deviceTable) {
  std::vector<std::pair<double, double>> points;
  for (const auto& [index, line] : deviceTable.tableLines())
    points.emplace_back(store.number(line.level), store.number(line.volume));
  return points;
}

// Volume of a level by the table: piecewise linear between the used lines
// (a line of level and volume 0 after the first is unused).
std::optional<double> byTable(const Store& store, const DeviceTable& deviceTable, double level) {
  std::vector<std::pair<double, double>> used;
  for (const auto& point : tablePoints(store, deviceTable))
    if (used.empty() || point.first != 0 || point.second != 0) used.push_back(point);
  std::sort(used.begin(), used.end());
  if (used.size() < 2) return std::nullopt;
  if (level <= used.front().first) return used.front().second;
  for (std::size_t i = 1; i < used.size(); ++i) {
    const auto& [x0, y0] = used[i - 1];
    const auto& [x1, y1] = used[i];
    if (level <= x1) return x1 == x0 ? y1 : y0 + (level - x0) * (y1 - y0) / (x1 - x0);
  }
  return used.back().second;
}

// A level in the customer unit: by the table when it is on, else scaled so
// that the span gives the maximum scale.
double inCustomerUnit(const Store& store, const DeviceTable& deviceTable, double level) {
  if (store.integer("parLinearisation") == kTableOn)
    if (auto volume = byTable(store, deviceTable, level)) return *volume;
  const double span = store.number("parFullCalibration");
  return span > 0 ? level / span * store.number("parMaxVolume") : 0.0;
}

double primaryValue(const Store& store, const DeviceTable& deviceTable, double level, double distance) {
  switch (store.integer("parLevelUllageMode")) {
    case kLevelInCustomerUnit:
      return inCustomerUnit(store, deviceTable, level);
    case kLevelInDistanceUnit:
      return level;
    case kUllageInCustomerUnit:
      return store.number("parMaxVolume") - inCustomerUnit(store, deviceTable, level);
    default:  // ullage in the distance unit
      return distance;
  }
}

// The line parTableNumber (1..32) selects for editing one at a time.
const DeviceTable::TableLine* editedLine(const Store& store, const DeviceTable& deviceTable) {
  const std::int64_t number = store.integer("parTableNumber");
  const auto& lines = deviceTable.tableLines();
  if (number < 1 || number > static_cast<std::int64_t>(lines.size())) return nullptr;
  return &std::next(lines.begin(), number - 1)->second;
}

// Length units by HART code, in metres.
std::optional<double> metresPerUnit(std::int64_t unit) {
  switch (unit) {
    case 44:
      return 0.3048;
    case 45:
      return 1.0;
    case 47:
      return 0.0254;
    case 49:
      return 0.001;
    default:
      return std::nullopt;
  }
}

bool isImperial(std::int64_t unit) { return unit == 44 || unit == 47; }

// Values in the distance unit follow a new distance unit. Parameters shown
// in millimetres or inches (by the unit their rows give) change only
// between the metric and the imperial system; the others, the table's
// levels and the sensor limits convert fully. While the level is shown in
// the distance unit, the customer unit follows it.
void convertDistances(Store& store, const DeviceTable& deviceTable, std::int64_t from, std::int64_t to) {
  const auto fromMetres = metresPerUnit(from), toMetres = metresPerUnit(to);
  if (!fromMetres || !toMetres || from == to) return;
  const double full = *fromMetres / *toMetres;
  const double small = isImperial(from) == isImperial(to) ? 1.0 : isImperial(to) ? 1 / 25.4 : 25.4;
  std::vector<std::pair<std::string, double>> factors;
  for (const auto& [index, name] : deviceTable.parameters()) {
    if (deviceTable.unitVariableOf(index) != "parDistanceUnit" || !deviceTable.wireType(name)->isFloat()) continue;
    const std::string unit = deviceTable.constantUnit(name, store.state());
    const bool inSmallUnits = unit == "mm" || unit == "mm/s" || unit == "inch" || unit == "in/s";
    factors.emplace_back(name, inSmallUnits ? small : full);
  }
  for (const auto& [index, line] : deviceTable.tableLines()) factors.emplace_back(line.level, full);
  for (const char* name : {"sensor_lower_limit", "sensor_minimum_span"}) factors.emplace_back(name, full);
  for (const auto& [name, factor] : factors)
    store.set(name, normalised(*deviceTable.wireType(name), store.number(name) * factor));
  const std::int64_t mode = store.integer("parLevelUllageMode");
  if (mode == kLevelInDistanceUnit || mode == kUllageInDistanceUnit) store.set("parCustomerUnit", to);
}

}  // namespace

std::optional<std::string> twinOf(const std::string& name) {
  for (const auto& [a, b] : kTwins) {
    if (name == a) return b;
    if (name == b) return a;
  }
  return std::nullopt;
}

void refresh(Store& store, const DeviceTable& deviceTable) {
  const double distance = store.number("parMeasuredDistance");
  const double level = store.number("parEmptyCalibration") - distance + store.number("parOffsetOfMeasuredDist");
  store.set("parMeasuredLevel", level);
  store.set("parInputLevelHalfAuto", level);
  const double pv = primaryValue(store, deviceTable, level, distance);
  store.set("parMeasuredValue", pv);

  const double lower = store.number("par4mAValue");
  const double upper = store.number("par20mAValue");
  const double percent = upper != lower ? (pv - lower) / (upper - lower) * 100 : 0.0;
  store.set("percent_range", percent);
  double current = 4 + 16 * percent / 100;
  store.currentSaturated = current < kCurrentLow || current > kCurrentHigh;
  current = std::clamp(current, kCurrentLow, kCurrentHigh);
  if (store.integer("polling_address") != 0) current = kMultidropCurrent;
  if (store.fixedCurrent) current = *store.fixedCurrent;
  store.set("parCurrentOutput", current);
  store.primaryOutOfLimits = distance < 0 || distance > store.number("parAbsMaxMessDist");

  store.set("output_transfer_function", store.integer("parLinearisation"));
  store.set("write_protect", std::int64_t{store.integer("parOperationMode") == kOverspillProtection ? 1 : 0});
  store.set("sensor_upper_limit", store.number("parAbsMaxMessDist"));
  if (const auto* line = editedLine(store, deviceTable)) {
    store.set("parInputLevelManual", store.number(line->level));
    store.set("parInputVolume", store.number(line->volume));
  }
  // Values computed in double precision are kept as the device sends them.
  for (const char* name : {"parMeasuredLevel", "parInputLevelHalfAuto", "parMeasuredValue", "percent_range",
                           "parCurrentOutput", "sensor_upper_limit"})
    if (const WireType* type = deviceTable.wireType(name)) store.set(name, normalised(*type, store.value(name)));
}

void setSetting(Store& store, const DeviceTable& deviceTable, const std::string& name, const host::Value& value) {
  store.set(name, value);
  if (auto twin = twinOf(name)) {
    if (const WireType* type = deviceTable.wireType(*twin)) {
      host::Value copy = value;
      if (const auto* text = std::get_if<std::string>(&value); text && type->isText())
        copy = text->substr(0, static_cast<std::size_t>(type->size));
      store.set(*twin, normalised(*type, copy));
    }
  }
}

void applyWrite(Store& store, const DeviceTable& deviceTable, const std::string& name, const host::Value& value) {
  if (name == "parDistanceUnit")
    convertDistances(store, deviceTable, store.integer(name), static_cast<std::int64_t>(numberOf(value).value_or(0)));
  setSetting(store, deviceTable, name, value);
  if (const auto* line = editedLine(store, deviceTable)) {
    if (name == "parInputLevelManual") store.set(line->level, value);
    if (name == "parInputVolume") store.set(line->volume, value);
  }
  if (name == "parLinearisation" && store.integer(name) == kClearTable) {
    for (const auto& [index, line] : deviceTable.tableLines()) {
      store.set(line.level, 0.0);
      store.set(line.volume, 0.0);
    }
    store.set(name, kManualTableEntry);
  }
  refresh(store, deviceTable);
}

}  // namespace qvr::simulator
