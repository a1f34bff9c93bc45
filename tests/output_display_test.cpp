// The rules of the output, display and communication rows: the alarm-current
// minimum, the write condition that follows the HART address, the simulated
// level and customer-unit ranges, and the validity conditions on the output
// configuration.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "refhost/langtext.hpp"
#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
using qvr::testing::shown;
namespace host = qvr::host;
using host::Value;

using qvr::testing::kNaN;

const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "nl"};

// The description of one enumeration entry as the host holds it; "" when the
// entry is missing.
std::string entryText(Component& c, const std::string& name, std::int32_t value) {
  for (const auto& [v, entry] : c.compute(name)->type->enumEntries)
    if (v == value && entry->description) return *entry->description;
  return {};
}

TEST(AlarmCurrent, MinimumFollowsTheWireTypeAndTheMaximumStaysAt22) {
  struct Case {
    Value wireType;
    double minimum;
  };
  const Case cases[] = {
      {std::int64_t{1}, 2.4},
      {1.0, 2.4},
      {std::int64_t{0}, 3.6},
      {std::int64_t{2}, 3.6},
      {std::int64_t{-1}, 3.6},
      {Value{}, 3.6},
      {std::string("1"), 3.6},
      {kNaN, 3.6},
      {1e300, 3.6},
  };
  for (const auto& tc : cases) {
    Component c;
    c.set("parWireType", tc.wireType);
    auto var = c.compute("parOutputAtError");
    const std::string state = shown(tc.wireType);
    EXPECT_EQ(var->type->minValue.at(0), tc.minimum) << state;
    EXPECT_EQ(var->type->maxValue.at(0), 22.0) << state;
    EXPECT_EQ(c.reads("parWireType"), 1u) << state;
  }
}

// The current-output mode and the turn-down points need HART address 0 and a
// user code; the fixed current needs the user code only.
TEST(CurrentOutputSettings, WritableOnlyAtAddressZeroWithAUserCode) {
  struct Case {
    std::int64_t address;
    Value code;
    bool addressRuleWrites;
    bool fixedCurrentWrites;
  };
  const Case cases[] = {
      {0, std::int64_t{517}, true, true},     {0, std::int64_t{729}, true, true},
      {0, std::int64_t{864}, true, true},     {0, 864.0, true, true},
      {0, std::int64_t{0}, false, false},     {0, std::int64_t{653}, false, false},
      {0, std::int64_t{58213}, false, false}, {0, std::int64_t{58214}, false, false},
      {3, std::int64_t{864}, false, true},    {15, std::int64_t{517}, false, true},
      {1, std::int64_t{729}, false, true},    {-1, std::int64_t{517}, false, true},
      {0, std::string("517"), false, false},
  };
  for (const auto& tc : cases) {
    const std::string state = "address " + std::to_string(tc.address) + ", code " + shown(tc.code);
    for (const char* name : {"parCurrentOutputMode", "par4mAValue", "par20mAValue"}) {
      Component c;
      c.set("parCommAddress", tc.address);
      c.set("parOperationCode", tc.code);
      auto var = c.object(name);
      var->handling = {true, false};  // a write flag the host had is cleared
      c.compute(name);
      EXPECT_EQ(var->handling[0], tc.addressRuleWrites) << name << ", " << state;
      EXPECT_EQ(var->handling[1], true) << name << ", " << state;
      // Both operands are read whatever the address: one read of the address,
      // one per user code.
      EXPECT_EQ(c.reads("parCommAddress"), 1u) << name << ", " << state;
      EXPECT_EQ(c.reads("parOperationCode"), 3u) << name << ", " << state;
    }
    Component c;
    c.set("parCommAddress", tc.address);
    c.set("parOperationCode", tc.code);
    auto fixed = c.compute("parFixedCurrentValue");
    EXPECT_EQ(fixed->handling[0], tc.fixedCurrentWrites) << "parFixedCurrentValue, " << state;
    EXPECT_EQ(c.reads("parCommAddress"), 0u) << "parFixedCurrentValue, " << state;
  }
}

TEST(SimulatedLevel, MinimumByDistanceUnitMaximumFromTheMaximumMeasuringDistance) {
  struct Case {
    Value unit;
    double maxDistance;
    double minimum;
  };
  const Case cases[] = {
      {std::int64_t{44}, 20, -6.561679790026247},
      {std::int64_t{45}, 20, -2},
      {std::int64_t{47}, 20, -78.74015748031496},
      {std::int64_t{49}, 20, -2000},
      {std::int64_t{46}, 20, -2000},
      {std::int64_t{0}, 12.5, -2000},
      {std::string("m"), 7, -2000},
      {45.0, 65.6, -2},
  };
  for (const auto& tc : cases) {
    Component c;
    c.set("parDistanceUnit", tc.unit);
    c.set("parAbsMaxMessDist", tc.maxDistance);
    auto var = c.compute("parSimulationValueLevel");
    const std::string state = "unit " + shown(tc.unit);
    EXPECT_EQ(var->type->minValue.at(0), tc.minimum) << state;
    EXPECT_EQ(var->type->maxValue.at(0), tc.maxDistance) << state;
    EXPECT_EQ(c.reads("parAbsMaxMessDist"), 1u) << state;
    EXPECT_EQ(c.reads("parCustomerUnit"), 0u) << state;
  }
}

TEST(CustomerUnitRanges, VolumeSimulationAndTurnDownPointsConvertBothBounds) {
  struct Case {
    Value customerUnit;
    double maximum;
  };
  const Case cases[] = {
      {std::int64_t{47}, 3936.968503937008},
      {std::int64_t{44}, 328.0807086614173},
      {std::int64_t{45}, 99.999},
      {std::int64_t{49}, 99999},
      {std::int64_t{62}, 99999},
      {std::int64_t{41}, 99999},
      {std::int64_t{251}, 99999},
      {std::string("inch"), 99999},
  };
  for (const char* name : {"parSimulationValueVolume", "par4mAValue", "par20mAValue"}) {
    for (const auto& tc : cases) {
      Component c;
      c.set("parCustomerUnit", tc.customerUnit);
      c.set("parDistanceUnit", std::int64_t{47});  // the distance unit plays no part
      auto var = c.compute(name);
      const std::string state = std::string(name) + ", customer unit " + shown(tc.customerUnit);
      EXPECT_EQ(var->type->minValue.at(0), -tc.maximum) << state;
      EXPECT_EQ(var->type->maxValue.at(0), tc.maximum) << state;
      EXPECT_EQ(c.reads("parDistanceUnit"), 0u) << state;
    }
  }
}

// Each conditional row: the variable it depends on, a value, and whether the
// row is valid then. ComputeVarValidity and ComputeVarAttrs agree, and the
// host's own flag plays no part.
TEST(OutputValidity, ConditionsOnTheOutputConfiguration) {
  struct Case {
    const char* variable;
    const char* dependsOn;
    Value value;
    bool valid;
  };
  const Case cases[] = {
      {"parOutputAtError", "parOutputOnAlarm", std::int64_t{253}, true},
      {"parOutputAtError", "parOutputOnAlarm", std::int64_t{239}, false},
      {"parOutputAtError", "parOutputOnAlarm", std::int64_t{1}, false},
      {"parOutputAtError", "parOutputOnAlarm", std::int64_t{0}, false},
      {"parRampInPercentPerMin", "parReactionLostEcho", std::int64_t{2}, true},
      {"parRampInPercentPerMin", "parReactionLostEcho", std::int64_t{239}, false},
      {"parRampInPercentPerMin", "parReactionLostEcho", std::int64_t{0}, false},
      {"parFixedCurrentValue", "parCurrentOutputMode", std::int64_t{2}, true},
      {"parFixedCurrentValue", "parCurrentOutputMode", std::int64_t{1}, false},
      {"parFixedCurrentValue", "parCurrentOutputMode", std::int64_t{0}, false},
      {"par4mAValue", "parCurrentOutputMode", std::int64_t{1}, true},
      {"par4mAValue", "parCurrentOutputMode", std::int64_t{2}, false},
      {"par4mAValue", "parCurrentOutputMode", std::int64_t{0}, false},
      {"par20mAValue", "parCurrentOutputMode", std::int64_t{1}, true},
      {"par20mAValue", "parCurrentOutputMode", std::int64_t{2}, false},
      {"par20mAValue", "parCurrentOutputMode", std::string("1"), false},
      {"parSimulationValueLevel", "parSimulation", std::int64_t{1}, true},
      {"parSimulationValueLevel", "parSimulation", std::int64_t{2}, false},
      {"parSimulationValueLevel", "parSimulation", std::int64_t{0}, false},
      {"parSimulationValueVolume", "parSimulation", std::int64_t{2}, true},
      {"parSimulationValueVolume", "parSimulation", std::int64_t{3}, false},
      {"parSimulationValueCurrent", "parSimulation", std::int64_t{3}, true},
      {"parSimulationValueCurrent", "parSimulation", std::int64_t{1}, false},
      {"parSimulationValueCurrent", "parSimulation", kNaN, false},
      {"parSeparationCharacter", "parFormatDisplay_ft", std::int64_t{0}, true},
      {"parSeparationCharacter", "parFormatDisplay_ft", std::int64_t{1}, false},
  };
  for (const auto& tc : cases) {
    const std::string state = std::string(tc.variable) + " with " + tc.dependsOn + " = " + shown(tc.value);
    {
      Component c;
      c.set(tc.dependsOn, tc.value);
      c.object(tc.variable)->hostValid = !tc.valid;
      EXPECT_EQ(c.validity(tc.variable), tc.valid) << state;
      EXPECT_EQ(c.reads(tc.dependsOn), 1u) << state;
    }
    {
      Component c;
      c.set(tc.dependsOn, tc.value);
      c.object(tc.variable)->hostValid = !tc.valid;
      auto var = c.compute(tc.variable);
      EXPECT_EQ(var->valid, tc.valid) << state;
    }
  }
}

TEST(OutputValidity, RowsWithoutARuleReturnTheHostsFlag) {
  for (const char* name : {"parOutputOnAlarm", "parReactionLostEcho", "parCommAddress", "parCurrentOutputMode",
                           "parSimulation", "parTagNumber", "parDownloadMode"}) {
    for (bool hostFlag : {true, false}) {
      Component c;
      c.object(name)->hostValid = hostFlag;
      EXPECT_EQ(c.validity(name), hostFlag) << name;
      auto var = c.compute(name);
      EXPECT_FALSE(var->valid.has_value()) << name;
    }
  }
}

// The English label of every row as the device shows it; the translated
// sections come after it and leave it as it is.
TEST(OutputTexts, EnglishLabelsStayAsTheDeviceShowsThem) {
  struct Case {
    const char* name;
    const char* english;
  };
  const Case cases[] = {
      {"parOutputOnAlarm", "output on alarm"},
      {"parOutputAtError", "output on alarm"},
      {"parWireType", "wire type"},
      {"parReactionLostEcho", "outp. echo loss"},
      {"parRampInPercentPerMin", "ramp %span/min"},
      {"parDelayTimeOnLostEcho", "delay time"},
      {"parOutputDamping", "output damping"},
      {"parCommAddress", "commun. address"},
      {"parPreambles", "no. of preambels"},
      {"parThresholdMainValue", "low output limit"},
      {"parCurrentOutputMode", "curr.output mode"},
      {"parFixedCurrentValue", "fixed cur. value"},
      {"parSimulation", "simulation"},
      {"parSimulationValueLevel", "simulation value"},
      {"parSimulationValueVolume", "simulation value"},
      {"parSimulationValueCurrent", "simulation value"},
      {"parCurrentOutput", "output current"},
      {"parLanguage", "language"},
      {"parBackToHome", "back to home"},
      {"parSeparationCharacter", "sep. character"},
      {"parApplicationParameter", "application par."},
      {"parTagNumber", "tag no."},
      {"parProtSoftVersionString", "protocol+sw-no."},
      {"parSerialNumber", "serial no."},
      {"parDownloadMode", "download mode"},
      {"par4mAValue", "4mA value"},
      {"par20mAValue", "20mA value"},
  };
  for (const auto& tc : cases) {
    Component c;
    const auto label = c.compute(tc.name)->label;
    ASSERT_TRUE(label.has_value()) << tc.name;
    const auto segments = qvr::refhost::langSegments(*label);
    ASSERT_FALSE(segments.empty()) << tc.name;
    EXPECT_EQ(segments.front().tag, "en") << tc.name;
    EXPECT_EQ(segments.front().text, tc.english) << tc.name;
  }
}

// The alarm choice and the alarm current carry one label, so do the three
// simulated values, and the choice 239 reads "hold" on alarm and on echo loss,
// whole texts with every language section.
TEST(OutputTexts, SharedTextsAreTheSameWholeTexts) {
  Component c;
  const std::string alarm = *c.compute("parOutputOnAlarm")->label;
  const std::string simulated = *c.compute("parSimulationValueLevel")->label;
  const std::string hold = entryText(c, "parOutputOnAlarm", 239);
  EXPECT_EQ(qvr::refhost::chooseSegment(alarm, "en"), "output on alarm");
  EXPECT_EQ(qvr::refhost::chooseSegment(simulated, "en"), "simulation value");
  EXPECT_EQ(qvr::refhost::chooseSegment(hold, "en"), "hold");
  EXPECT_EQ(*c.compute("parOutputAtError")->label, alarm);
  EXPECT_EQ(*c.compute("parSimulationValueVolume")->label, simulated);
  EXPECT_EQ(*c.compute("parSimulationValueCurrent")->label, simulated);
  EXPECT_EQ(entryText(c, "parReactionLostEcho", 239), hold);
}

// The echo-loss delay: its help names 4000 s on the second line in every
// language, while the range allows 65535.
TEST(OutputTexts, EchoLossDelayHelpNamesFourThousandSeconds) {
  Component c;
  auto var = c.compute("parDelayTimeOnLostEcho");
  ASSERT_TRUE(var->help.has_value());
  EXPECT_EQ(qvr::refhost::chooseSegment(*var->help, "en"), "in case of echo loss\r\nmax. 4000 sec.");
  EXPECT_EQ(qvr::refhost::chooseSegment(*var->help, "de"), "bei Echoverlust\r\nmax. 4000 Sek.");
  for (const char* lang : kLanguages) {
    const std::string help = qvr::refhost::chooseSegment(*var->help, lang);
    const auto lineBreak = help.find("\r\n");
    ASSERT_NE(lineBreak, std::string::npos) << lang;
    EXPECT_NE(help.find("4000", lineBreak), std::string::npos) << lang;
  }
  EXPECT_EQ(var->type->maxValue.at(0), 65535.0);
}

}  // namespace
