// Bodies that keep values consistent with the distance unit, the measuring
// mode and the process condition, and derive the maximum distance in the
// device's base unit. Three of them act only on a stored data set
// (IsOnline 0): online the device converts its own values.
#include <optional>
#include <string>
#include <string_view>

#include "methods/bodies.hpp"
#include "methods/level_ullage_mode.hpp"

namespace qvr::methods::bodies {

namespace {

constexpr std::int32_t kFeet = 44, kMetres = 45, kInches = 47, kMillimetres = 49, kPercent = 57;

// Metric distances are held in millimetres, imperial ones in inches.
constexpr double kMillimetresPerInch = 25.4;

bool metric(std::int32_t unit) { return unit == kMetres || unit == kMillimetres; }
bool imperial(std::int32_t unit) { return unit == kFeet || unit == kInches; }

// The distance-like parameters, in the order they are converted.
constexpr std::string_view kDistanceVariables[] = {
    "parFilterBreite",
    "parTubeDiameter",
    "parUnfilteredDistance",
    "parHystereseWidth",
    "parEchoLostRampUp",
    "parEchoLostRampDown",
    "parUnfilteredDistanceRaw",
    "parFefDistanceNear",
    "parFefDistanceFar",
    "parMinLevelBottomDetection",
    "parLevelSpeed",
    "parZeroDistance",
    "parInactiveLength",
    "parTotalLength",
    "parPositionOfReferencePulse",
    "parMaxDeltaPlausibilityFu",
    "parUpperAreaPlausibilityFu",
    "parMergingWindow",
    "parMergingEchoDist",
    "parInnovationFiltConstMax",
    "parNoJumpWindowWith",
    "parRangeTankBottomDetection",
    "parJumpDelaySlope",
    "parMappingWidth",
    "parFACWidth",
};

enum class Conversion { ToInches, ToMillimetres };

// Each value is read and written back before the next one.
void convertDistances(Execution& x, Conversion conversion) {
  for (auto name : kDistanceVariables) {
    const std::string variable(name);
    const double value = x.floatValue(variable);
    x.assignFloat(variable,
                  conversion == Conversion::ToInches ? value / kMillimetresPerInch : value * kMillimetresPerInch);
  }
}

// Output damping in seconds per process condition.
struct Damping {
  std::int32_t processCondition;
  double seconds;
};
constexpr Damping kDampings[] = {
    {0, 3},   // standard
    {1, 10},  // calm surface
    {2, 5},   // turbulent surface
    {3, 5},   // additional agitator
    {4, 0},   // fast change
    {5, 0},   // test without filter
};

std::optional<double> dampingFor(std::int32_t processCondition) {
  for (const auto& d : kDampings)
    if (d.processCondition == processCondition) return d.seconds;
  return std::nullopt;
}

// The maximum distance in millimetres or inches, from its value in the
// distance unit; nothing for a unit that is not a distance unit.
std::optional<double> maxDistanceInBaseUnit(Execution& x, std::int32_t unit) {
  constexpr const char* kMaxDistance = "parAbsMaxMessDist";
  switch (unit) {
    case kMetres:
      return x.floatValue(kMaxDistance) * 1000;
    case kMillimetres:
      return x.floatValue(kMaxDistance);
    case kFeet:
      return x.floatValue(kMaxDistance) * 12;
    case kInches:
      return x.floatValue(kMaxDistance);
    default:
      return std::nullopt;
  }
}

}  // namespace

void parDistanceUnit_post_edit(Execution& x) {
  // 1. all three are read before anything is decided
  const std::int32_t online = x.intValue("IsOnline");
  const std::int32_t oldUnit = x.intValue("parDistanceUnit_cache");
  const std::int32_t newUnit = x.intValue("parDistanceUnit");
  // 2.
  if (online != 0) return;
  // 3., 4. only a change between the systems converts
  if (metric(oldUnit) && imperial(newUnit)) convertDistances(x, Conversion::ToInches);
  if (imperial(oldUnit) && metric(newUnit)) convertDistances(x, Conversion::ToMillimetres);
  // 5.
  x.copy("parDistanceUnit_cache", "parDistanceUnit");
  x.save();
}

void method_parDistanceUnit_offline(Execution& x) {
  if (x.intValue("IsOnline") != 0) return;
  const std::int32_t first = x.intValue("parLevelUllageMode");
  const std::int32_t second = x.intValue("parLevelUllageMode");
  if (first != kLevelInDistanceUnit && second != kUllageInDistanceUnit) return;
  x.copy("parCustomerUnit", "parDistanceUnit");
  x.save();
}

void post_edit_parLevelUllageMode_offline(Execution& x) {
  if (x.intValue("IsOnline") != 0) return;
  x.assign("parLinearisation", 0, Width::Int16);  // linear
  const std::int32_t first = x.intValue("parLevelUllageMode");
  const std::int32_t second = x.intValue("parLevelUllageMode");
  if (first != kLevelInCustomerUnit && second != kUllageInCustomerUnit)
    x.copy("parCustomerUnit", "parDistanceUnit");
  else
    x.assign("parCustomerUnit", kPercent, Width::Int32);
  x.save();
}

void parAbsMaxMessDist_special_recalc(Execution& x) {
  const auto value = maxDistanceInBaseUnit(x, x.intValue("parDistanceUnit"));
  if (value) x.assignFloat("parAbsMaxMessDist_special", *value);
  x.save();
}

void syncParProcessConditionToParOutputDamping(Execution& x) {
  // Online: the damping the host holds goes to the device.
  if (x.intValue("IsOnline") == 1) {
    if (x.writeIndexParameter(42, Width::Int16)) return;  // parOutputDamping
    x.save();
    return;
  }
  const auto damping = dampingFor(x.longValue("parProcessCondition"));
  if (damping) x.assignFloat("parOutputDamping", *damping);
  x.save();
}

}  // namespace qvr::methods::bodies
