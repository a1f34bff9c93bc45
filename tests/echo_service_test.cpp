// The echo-processing service rows: write access by access code (user,
// service and debug rows), distance units and millimetre bounds shown in
// inches, bounds taken from other variables at request time, and who sees
// the service parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "refhost/langtext.hpp"
#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
using qvr::testing::shown;
namespace host = qvr::host;
using host::Value;

using qvr::testing::kNaN;

// Which rows each access code unlocks. The read flag is always set and a
// write flag the host had is cleared when the code does not unlock the row.
TEST(ServiceHandling, UserServiceAndDebugRowsFollowTheirCodes) {
  struct Case {
    std::int64_t code;
    bool user, service, debug;
  };
  const Case cases[] = {
      {0, false, false, false}, {517, true, false, false},    {653, false, false, false},   {729, true, true, false},
      {864, true, true, true},  {58213, false, false, false}, {58214, false, false, false}, {-864, false, false, false},
  };
  struct Row {
    const char* name;
    bool Case::*writes;  // null: never writable
  };
  const Row rows[] = {
      {"parDetectionWindow", &Case::user},
      {"parDeviceIDNumber", &Case::service},
      {"parMappingWidth", &Case::service},
      {"parDeviceName", &Case::service},
      {"parFefDistanceNear", &Case::service},
      {"parPlausibilityFunction", &Case::service},
      {"parDAAdjust20mA", &Case::service},
      {"parDaaIndex1", &Case::debug},
      {"parDaaIndex2", &Case::debug},
      {"parDaaRdWrValue", &Case::debug},
      {"parDelayTimer", nullptr},
      {"parLevelSpeed", nullptr},
      {"parFactoryMappingValid", nullptr},
  };
  for (const auto& tc : cases) {
    for (const auto& row : rows) {
      Component c;
      c.set("parOperationCode", tc.code);
      auto var = c.object(row.name);
      var->handling = {true, false};
      c.compute(row.name);
      const bool expected = row.writes ? tc.*row.writes : false;
      EXPECT_EQ(var->handling[0], expected) << row.name << " with code " << tc.code;
      EXPECT_EQ(var->handling[1], true) << row.name << " with code " << tc.code;
    }
  }
}

// Millimetre rows show inches for the imperial units 44 and 47 and divide
// their millimetre bounds by 25.4; every other unit code keeps millimetres.
TEST(DistanceUnits, UnitsAndMillimetreBoundsFollowTheDistanceUnit) {
  struct Case {
    const char* name;
    Value unit;
    const char* shownUnit;
    double minimum, maximum;
  };
  const Case cases[] = {
      {"parZeroDistance", std::int64_t{47}, "inch", 0, 236.2204724409449},
      {"parZeroDistance", std::int64_t{45}, "mm", 0, 6000},
      {"parMappingWidth", std::int64_t{47}, "inch", 0, 393.66141732283467},
      {"parMappingWidth", std::int64_t{49}, "mm", 0, 9999},
      {"parFACWidth", std::int64_t{44}, "inch", 1, 393.66141732283467},
      {"parFACWidth", std::int64_t{45}, "mm", 1, 9999},
      {"parInactiveLength", std::int64_t{44}, "inch", -196.8503937007874, 196.8503937007874},
      {"parTotalLength", std::int64_t{47}, "inch", -196.8503937007874, 196.8503937007874},
      {"parTotalLength", std::int64_t{99}, "mm", -5000, 5000},
      {"parJumpDelaySlope", std::int64_t{44}, "in/s", 0, 2.5801181102362203},
      {"parJumpDelaySlope", std::int64_t{45}, "mm/s", 0, 65.535},
      {"parRangeTankBottomDetection", std::int64_t{47}, "inch", 0, 1574.8031496062993},
      {"parRangeTankBottomDetection", std::string("inch"), "mm", 0, 40000},
      {"parInnovationFiltConstMax", 44.0, "inch", 0, 393.7007874015748},
      {"parInnovationFiltConstMax", kNaN, "mm", 0, 10000},
  };
  for (const auto& tc : cases) {
    Component c;
    c.set("parDistanceUnit", tc.unit);
    auto var = c.compute(tc.name);
    const std::string state = std::string(tc.name) + " with unit " + shown(tc.unit);
    EXPECT_EQ(var->constantUnit, tc.shownUnit) << state;
    EXPECT_EQ(var->type->minValue.at(0), tc.minimum) << state;
    EXPECT_EQ(var->type->maxValue.at(0), tc.maximum) << state;
  }
}

TEST(DistanceUnits, MeasuredValuesShowTheUnitOnly) {
  struct Case {
    Value unit;
    const char* distance;
    const char* speed;
  };
  const Case cases[] = {
      {std::int64_t{44}, "inch", "in/s"},
      {std::int64_t{47}, "inch", "in/s"},
      {std::int64_t{45}, "mm", "mm/s"},
      {std::int64_t{49}, "mm", "mm/s"},
      {std::int64_t{46}, "mm", "mm/s"},
      {std::int64_t{0}, "mm", "mm/s"},
      {Value{}, "mm", "mm/s"},
      {std::string("ft"), "mm", "mm/s"},
      {1e300, "mm", "mm/s"},
  };
  for (const auto& tc : cases) {
    const std::string state = "unit " + shown(tc.unit);
    for (const char* name : {"parUnfilteredDistance", "parUnfilteredDistanceRaw", "parPositionOfReferencePulse"}) {
      Component c;
      c.set("parDistanceUnit", tc.unit);
      auto var = c.compute(name);
      EXPECT_EQ(var->constantUnit, tc.distance) << name << ", " << state;
      EXPECT_TRUE(var->type->minValue.empty()) << name;
      EXPECT_TRUE(var->type->maxValue.empty()) << name;
    }
    for (const char* name : {"parLevelSpeed", "parEchoLostRampUp", "parEchoLostRampDown"}) {
      Component c;
      c.set("parDistanceUnit", tc.unit);
      EXPECT_EQ(c.compute(name)->constantUnit, tc.speed) << name << ", " << state;
    }
  }
}

// Maxima taken from another variable are its value at the time of the
// request, read once and not converted by the distance unit.
TEST(VariableBounds, MaximaFollowTheirSourceAtEveryRequest) {
  struct Case {
    const char* name;
    const char* source;
  };
  const Case cases[] = {
      {"parFefDistanceNear", "parAbsMaxMessDist_special"},         {"parFefDistanceFar", "parAbsMaxMessDist_special"},
      {"parMinLevelBottomDetection", "parAbsMaxMessDist_special"}, {"parEchoLostRampUp", "parEditRangeMaxSampleDist"},
      {"parEchoLostRampDown", "parEditRangeMaxSampleDist"},
  };
  for (const auto& tc : cases) {
    Component c;
    c.set("parDistanceUnit", std::int64_t{47});
    for (double value : {20.0, 787.4, 0.5}) {
      c.set(tc.source, value);
      auto var = c.compute(tc.name);
      EXPECT_EQ(var->type->minValue.at(0), 0.0) << tc.name;
      EXPECT_EQ(var->type->maxValue.at(0), value) << tc.name;
      EXPECT_EQ(c.reads(tc.source), 1u) << tc.name;
    }
  }
}

// The service parameters of these groups are shown for the service-view
// codes or while printing; the rest of the codes hide them.
TEST(ServiceValidity, ShownForServiceViewCodesOrWhilePrinting) {
  struct Case {
    Value code;
    Value printing;
    bool valid;
  };
  const Case cases[] = {
      {std::int64_t{0}, std::int64_t{0}, false},    {std::int64_t{517}, std::int64_t{0}, false},
      {std::int64_t{653}, std::int64_t{0}, true},   {std::int64_t{729}, std::int64_t{0}, true},
      {std::int64_t{864}, std::int64_t{0}, true},   {std::int64_t{58213}, std::int64_t{0}, true},
      {std::int64_t{58214}, std::int64_t{0}, true}, {std::int64_t{58212}, std::int64_t{0}, false},
      {std::int64_t{0}, std::int64_t{1}, true},     {std::int64_t{517}, std::int64_t{2}, true},
      {std::int64_t{0}, std::int64_t{-1}, false},   {std::string("729"), std::int64_t{0}, false},
  };
  const char* names[] = {"parWireType",
                         "parDeviceIDNumber",
                         "parRangeTankBottomDetection",
                         "parCurrentAmplitude",
                         "parFACWidth",
                         "parAmplOfReferencePulse",
                         "parDaaRdWrValue",
                         "parErrorStateOfAlgorithm",
                         "parStateOfAlgorithm"};
  for (const auto& tc : cases) {
    for (const char* name : names) {
      Component c;
      c.set("parOperationCode", tc.code);
      c.set("PrintActivate", tc.printing);
      c.object(name)->hostValid = !tc.valid;
      const std::string state = std::string(name) + " with code " + shown(tc.code) + ", printing " + shown(tc.printing);
      EXPECT_EQ(c.validity(name), tc.valid) << state;
      EXPECT_EQ(c.reads("PrintActivate"), 1u) << state;
      EXPECT_EQ(c.compute(name)->valid, tc.valid) << state;
    }
  }
}

// The exceptions among the echo-processing rows: the detection window is
// always valid, the plausibility rows never, and the host-side copy of the
// maximum distance has no rule.
TEST(ServiceValidity, FixedValidityWhateverTheCodeAndTheHostsFlag) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"parDetectionWindow", true},
      {"parPlausibilityFunction", false},
      {"parMaxDeltaPlausibilityFu", false},
      {"parUpperAreaPlausibilityFu", false},
  };
  for (const auto& tc : cases) {
    for (std::int64_t code : {0, 517, 729, 864, 58214}) {
      for (bool hostFlag : {true, false}) {
        Component c;
        c.set("parOperationCode", code);
        c.set("PrintActivate", std::int64_t{1});
        c.object(tc.name)->hostValid = hostFlag;
        EXPECT_EQ(c.validity(tc.name), tc.valid) << tc.name << " with code " << code;
        EXPECT_EQ(c.reads("parOperationCode"), 0u) << tc.name;
        EXPECT_EQ(c.compute(tc.name)->valid, tc.valid) << tc.name << " with code " << code;
      }
    }
  }
}

TEST(MaximumDistanceCopy, LeavesHandlingAndValidityAsTheHostHoldsThem) {
  for (bool hostFlag : {true, false}) {
    Component c;
    c.set("parOperationCode", std::int64_t{864});
    auto var = c.object("parAbsMaxMessDist_special");
    var->handling = {true, false};
    var->hostValid = hostFlag;
    EXPECT_EQ(c.validity("parAbsMaxMessDist_special"), hostFlag);
    c.compute("parAbsMaxMessDist_special");
    EXPECT_EQ(var->handling[0], true);
    EXPECT_EQ(var->handling[1], false);
    EXPECT_FALSE(var->valid.has_value());
    EXPECT_FALSE(var->label.has_value());
    EXPECT_TRUE(var->type->minValue.empty());
    EXPECT_TRUE(var->type->maxValue.empty());
  }
}

// The switch choices "off", "on" and "reset" of the echo-processing rows and
// of the output's low limit read the same in every row: one text each, with
// the English section the device shows.
TEST(SwitchTexts, OffOnAndResetAreOneTextEachAcrossRows) {
  struct Case {
    std::int32_t value;
    const char* english;
    std::vector<const char*> rows;
  };
  const Case cases[] = {
      {0,
       "off",
       {"parClipDistanceToEmpty", "parDetectionWindow", "parFactoryTdt", "parDishBottomDetection",
        "parPlausibilityFunction", "parThresholdMainValue"}},
      {1,
       "on",
       {"parClipDistanceToEmpty", "parDetectionWindow", "parFactoryTdt", "parDishBottomDetection",
        "parPlausibilityFunction", "parThresholdMainValue"}},
      {2, "reset", {"parDetectionWindow", "parFactoryTdt"}},
  };
  for (const auto& tc : cases) {
    Component c;
    std::string first;
    for (const char* name : tc.rows) {
      std::string text;
      for (const auto& [value, entry] : c.compute(name)->type->enumEntries)
        if (value == tc.value && entry->description) text = *entry->description;
      EXPECT_EQ(qvr::refhost::chooseSegment(text, "en"), tc.english) << name;
      if (first.empty()) first = text;
      EXPECT_EQ(text, first) << name << " entry " << tc.value;
    }
  }
}

}  // namespace
