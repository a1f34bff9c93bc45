#include "simulator/device_rules.hpp"

namespace qvr::simulator::rules {
namespace {

constexpr std::string_view kOperationMode = "parOperationMode";
constexpr std::string_view kLevelUllageMode = "parLevelUllageMode";
constexpr std::string_view kLinearisation = "parLinearisation";
constexpr std::string_view kDistanceUnit = "parDistanceUnit";
constexpr std::string_view kAbsMaxMessDist = "parAbsMaxMessDist";

constexpr double kOverspillProtection = 1;
constexpr double kLevelInCustomerUnit = 0, kUllageInCustomerUnit = 2;
constexpr double kLinear = 0, kManualTableEntry = 241, kSemiAutomatic = 242, kClearTable = 243,
                 kHorizontalCylinder = 245;

// The longest table level by distance unit: 22 m for a sensor of up to
// 22.5 m, else 37 m (feet and inches as the firmware rounds them).
struct LevelRange {
  double unit;
  double shortRangeUpTo;  // parAbsMaxMessDist
  double shortMax, longMax;
};
constexpr LevelRange kLevelRanges[] = {
    {kMetres, 22.5, 22, 37},
    {kFeet, 72.178, 72.178, 121.391},
    {kInches, 866.142, 866.142, 1456.69},
    {kMillimetres, 22000, 22000, 37000},
};
constexpr LevelRange kOtherUnitRange = {0, 22.5, 22, 37};

bool linearisationIs(const DeviceState& s, std::initializer_list<double> values) {
  for (double v : values)
    if (s.is(kLinearisation, v)) return true;
  return false;
}

}  // namespace

bool isImperial(std::int64_t unit) { return unit == kFeet || unit == kInches; }

double fromMillimetres(double mm, std::int64_t unit) {
  switch (unit) {
    case kFeet:
      return mm / 304.8;
    case kMetres:
      return mm * 0.001;
    case kInches:
      return mm / 25.4;
    default:
      return mm;
  }
}

bool outsideOverspillProtection(const DeviceState& s) { return !s.is(kOperationMode, kOverspillProtection); }

bool customerUnitMode(const DeviceState& s) {
  return s.is(kLevelUllageMode, kLevelInCustomerUnit) || s.is(kLevelUllageMode, kUllageInCustomerUnit);
}

bool inputLevelEditable(const DeviceState& s) {
  return (s.is(kLinearisation, kManualTableEntry) && s.is(kLevelUllageMode, kLevelInCustomerUnit)) ||
         s.is(kLevelUllageMode, kUllageInCustomerUnit);
}

bool inputVolumeEditable(const DeviceState& s) {
  return linearisationIs(s, {kManualTableEntry, kSemiAutomatic}) && customerUnitMode(s);
}

bool maxVolumeEditable(const DeviceState& s) {
  return linearisationIs(s, {kLinear, kClearTable, kHorizontalCylinder}) && customerUnitMode(s);
}

bool cylinderEditable(const DeviceState& s) { return s.is(kLinearisation, kHorizontalCylinder) && customerUnitMode(s); }

bool atPollingAddressZero(const DeviceState& s) { return s.is("parCommAddress", 0); }

double accessCodeMaximum(const DeviceState& s) { return s.is(kOperationMode, kOverspillProtection) ? 58213 : 58212; }

double alarmCurrentMinimum(const DeviceState& s) { return s.is("parWireType", 1) ? 2.4 : 3.6; }

double tableLevelMaximum(const DeviceState& s) {
  const LevelRange* range = &kOtherUnitRange;
  for (const auto& r : kLevelRanges)
    if (s.is(kDistanceUnit, r.unit)) range = &r;
  return s.number(kAbsMaxMessDist) <= range->shortRangeUpTo ? range->shortMax : range->longMax;
}

double maxDistanceInMmOrInch(const DeviceState& s) {
  const double distance = s.number(kAbsMaxMessDist);
  switch (static_cast<std::int64_t>(s.number(kDistanceUnit))) {
    case kMetres:
      return distance * 1000;
    case kFeet:
      return distance * 12;
    default:  // inches and millimetres already
      return distance;
  }
}

}  // namespace qvr::simulator::rules
