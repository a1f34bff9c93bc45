// Unit conversion and derived values: what each method leaves in the host
// offline and online, and the calls that show widths and order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
using qvr::testing::shown;
namespace host = qvr::host;
using Lines = std::vector<std::string>;

host::Value I(std::int64_t v) { return v; }
host::Value D(double v) { return v; }

// Listed in the order parDistanceUnit_post_edit reads and writes them;
// EachVariableIsReadAndWrittenBackInOrder compares against this order.
const Lines kDistanceVariables = {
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

// The operations of a call list, without arguments.
Lines ops(const Lines& calls) {
  // Keeps the text before the first space: "IntValue [\"IsOnline\"]" gives "IntValue", and
  // "SaveValues" stays whole since find returns npos.
  Lines out;
  for (const auto& call : calls) out.push_back(call.substr(0, call.find(' ')));
  return out;
}

// Reads a double or an int64 as a double; any other alternative fails the test and gives 0.
double number(const Component& c, const std::string& name) {
  const host::Value v = c.host.value(name);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  ADD_FAILURE() << name << " holds " << shown(v);
  return 0;
}

// ---- parDistanceUnit_post_edit ----

TEST(DistanceUnitPostEdit, ConvertsBetweenSystemsOnlyOfflineAndKeepsTheNewUnit) {
  enum Conversion { None, Divide, Multiply };
  struct Case {
    std::int64_t online, oldUnit, newUnit;
    Conversion conversion;
    bool cacheUpdated;
  };
  // Offline, 45 or 49 to 44 or 47 divides, and the reverse multiplies. Within a pair, to 57 or
  // from 0, nothing is converted. Any IsOnline other than 0, including -1, converts nothing and
  // leaves the cache alone.
  const Case cases[] = {
      {0, 45, 47, Divide, true},   {0, 45, 44, Divide, true},   {0, 49, 44, Divide, true}, {0, 49, 47, Divide, true},
      {0, 44, 45, Multiply, true}, {0, 47, 49, Multiply, true}, {0, 45, 49, None, true},   {0, 47, 44, None, true},
      {0, 45, 57, None, true},     {0, 0, 47, None, true},      {1, 45, 47, None, false},  {2, 45, 47, None, false},
      {-1, 47, 45, None, false},
  };
  for (const auto& k : cases) {
    const std::string what =
        "IsOnline " + std::to_string(k.online) + ", " + std::to_string(k.oldUnit) + " -> " + std::to_string(k.newUnit);
    Component c;
    c.set("IsOnline", I(k.online));
    c.set("parDistanceUnit_cache", I(k.oldUnit));
    c.set("parDistanceUnit", I(k.newUnit));
    // Dividing 254 must give 10 and multiplying 10 must give 254, a factor of 25.4; unconverted
    // cases keep 254.
    const double before = k.conversion == Multiply ? 10 : 254;
    for (const auto& v : kDistanceVariables) c.set(v, D(before));
    const Lines calls = c.runMethod("parDistanceUnit_post_edit");
    const double after = k.conversion == Divide ? 10 : k.conversion == Multiply ? 254 : before;
    for (const auto& v : kDistanceVariables) EXPECT_DOUBLE_EQ(number(c, v), after) << what << ": " << v;
    // Offline the cache takes the new unit even when nothing was converted, so the next edit
    // compares against it.
    EXPECT_EQ(number(c, "parDistanceUnit_cache"), k.cacheUpdated ? k.newUnit : k.oldUnit) << what;
    // The three readings come first, whatever follows.
    ASSERT_GE(calls.size(), 3u) << what;
    EXPECT_EQ(
        Lines(calls.begin(), calls.begin() + 3),
        Lines({"IntValue [\"IsOnline\"]", "IntValue [\"parDistanceUnit_cache\"]", "IntValue [\"parDistanceUnit\"]"}))
        << what;
    // Online only the three readings happen: no conversion, no cache copy, no SaveValues.
    if (!k.cacheUpdated) {
      EXPECT_EQ(calls.size(), 3u) << what;
    }
  }
}

// 47 to 45 multiplies, so every distance variable is converted; IsOnline is left as the
// Component's default.
TEST(DistanceUnitPostEdit, EachVariableIsReadAndWrittenBackInOrder) {
  Component c;
  c.set("parDistanceUnit_cache", I(47));
  c.set("parDistanceUnit", I(45));
  const Lines calls = c.runMethod("parDistanceUnit_post_edit");
  Lines expected = {"IntValue", "IntValue", "IntValue"};
  Lines converted;
  // From the fourth call on, calls come in pairs: a FloatValue reading a name, then an AssignFloat
  // to that same name. The loop stops at the first call that is not a FloatValue.
  for (std::size_t i = 3; i + 1 < calls.size(); i += 2) {
    if (calls[i].rfind("FloatValue", 0) != 0) break;
    // The arguments after the first space are a JSON array whose first element is the variable
    // name.
    converted.push_back(nlohmann::json::parse(calls[i].substr(calls[i].find(' ')))[0]);
    EXPECT_EQ(calls[i + 1].rfind("AssignFloat [\"" + converted.back() + "\"", 0), 0u) << calls[i + 1];
  }
  EXPECT_EQ(converted, kDistanceVariables);
  for (std::size_t i = 0; i < kDistanceVariables.size(); ++i) {
    expected.push_back("FloatValue");
    expected.push_back("AssignFloat");
  }
  expected.push_back("AssignVariable");
  expected.push_back("SaveValues");
  EXPECT_EQ(ops(calls), expected);
  // SaveValues is last, so the second-to-last call must copy parDistanceUnit into the cache.
  EXPECT_EQ(calls[calls.size() - 2], "AssignVariable [\"parDistanceUnit_cache\",\"parDistanceUnit\"]");
}

// ---- method_parDistanceUnit_offline ----

TEST(DistanceUnitOffline, ACustomerUnitFollowsTheDistanceUnitInADistanceMode) {
  struct Case {
    std::int64_t online, mode;
    bool copied;
  };
  // Offline, only modes 1 and 3 copy parDistanceUnit into parCustomerUnit; online (1 or 2), only
  // IsOnline is read.
  const Case cases[] = {{0, 1, true},  {0, 3, true},  {0, 0, false}, {0, 2, false},
                        {0, 4, false}, {1, 1, false}, {2, 3, false}};
  for (const auto& k : cases) {
    const std::string what = "IsOnline " + std::to_string(k.online) + ", mode " + std::to_string(k.mode);
    Component c;
    c.set("IsOnline", I(k.online));
    c.set("parLevelUllageMode", I(k.mode));
    c.set("parDistanceUnit", I(44));
    c.set("parCustomerUnit", I(57));
    const Lines calls = c.runMethod("method_parDistanceUnit_offline");
    EXPECT_EQ(number(c, "parCustomerUnit"), k.copied ? 44 : 57) << what;
    Lines expected = {"IntValue [\"IsOnline\"]"};
    // Offline the mode is read twice whether or not the unit is copied.
    if (k.online == 0) {
      expected.push_back("IntValue [\"parLevelUllageMode\"]");
      expected.push_back("IntValue [\"parLevelUllageMode\"]");
    }
    if (k.copied) {
      expected.push_back("AssignVariable [\"parCustomerUnit\",\"parDistanceUnit\"]");
      expected.push_back("SaveValues");
    }
    EXPECT_EQ(calls, expected) << what;
  }
}

// ---- post_edit_parLevelUllageMode_offline ----

TEST(LevelUllageModeOffline, LinearAndPercentInACustomerModeElseTheDistanceUnit) {
  struct Case {
    std::int64_t online, mode;
    std::optional<std::int64_t> customerUnit;  // nothing: the method does nothing
  };
  // Offline, every mode resets parLinearisation to 0; modes 0 and 2 set the unit to 57, and the
  // others copy parDistanceUnit (45). Online nothing changes after the IsOnline reading.
  const Case cases[] = {{0, 0, 57}, {0, 2, 57}, {0, 1, 45}, {0, 3, 45}, {0, 7, 45}, {1, 2, {}}, {2, 3, {}}};
  for (const auto& k : cases) {
    const std::string what = "IsOnline " + std::to_string(k.online) + ", mode " + std::to_string(k.mode);
    Component c;
    c.set("IsOnline", I(k.online));
    c.set("parLevelUllageMode", I(k.mode));
    c.set("parDistanceUnit", I(45));
    c.set("parCustomerUnit", I(32));
    c.set("parLinearisation", I(4));
    const Lines calls = c.runMethod("post_edit_parLevelUllageMode_offline");
    if (!k.customerUnit) {
      EXPECT_EQ(calls, Lines({"IntValue [\"IsOnline\"]"})) << what;
      EXPECT_EQ(number(c, "parLinearisation"), 4) << what;
      continue;
    }
    EXPECT_EQ(number(c, "parLinearisation"), 0) << what;
    EXPECT_EQ(number(c, "parCustomerUnit"), *k.customerUnit) << what;
    const std::string unit = *k.customerUnit == 57 ? "AssignLong [\"parCustomerUnit\",57]"
                                                   : "AssignVariable [\"parCustomerUnit\",\"parDistanceUnit\"]";
    EXPECT_EQ(calls,
              Lines({"IntValue [\"IsOnline\"]", "AssignInt [\"parLinearisation\",0]",
                     "IntValue [\"parLevelUllageMode\"]", "IntValue [\"parLevelUllageMode\"]", unit, "SaveValues"}))
        << what;
  }
}

// ---- parAbsMaxMessDist_special_recalc ----

TEST(MaxDistanceSpecial, MillimetresOrInchesFromTheDistanceUnit) {
  struct Case {
    std::int64_t unit;
    double maxDistance;
    std::optional<double> special;  // nothing: left as it was
  };
  // Unit 45 multiplies by 1000 (2.5 to 2500), and 44 by 12 (20 to 240); 49 and 47 copy the value
  // as it is. Units 57 and 0 leave the -1 in place and only read the unit and save.
  const Case cases[] = {{45, 2.5, 2500}, {49, 300, 300}, {44, 20, 240}, {47, 50, 50}, {57, 20, {}}, {0, 20, {}}};
  for (const auto& k : cases) {
    const std::string what = "unit " + std::to_string(k.unit);
    Component c;
    c.set("parDistanceUnit", I(k.unit));
    c.set("parAbsMaxMessDist", D(k.maxDistance));
    c.set("parAbsMaxMessDist_special", D(-1));
    const Lines calls = c.runMethod("parAbsMaxMessDist_special_recalc");
    EXPECT_DOUBLE_EQ(number(c, "parAbsMaxMessDist_special"), k.special.value_or(-1)) << what;
    const Lines expected =
        k.special ? Lines{"IntValue", "FloatValue", "AssignFloat", "SaveValues"} : Lines{"IntValue", "SaveValues"};
    EXPECT_EQ(ops(calls), expected) << what;
  }
}

// ---- syncParProcessConditionToParOutputDamping ----

TEST(DampingSync, OfflineTheProcessConditionSetsTheDamping) {
  struct Case {
    std::int64_t online, condition;
    std::optional<double> damping;  // nothing: left as it was
  };
  // Offline, conditions 0 to 5 give 3, 10, 5, 5, 0 and 0, while 7 and -1 leave 99. IsOnline 2 also
  // sets the damping here, like 0.
  const Case cases[] = {{0, 0, 3}, {0, 1, 10}, {0, 2, 5},   {0, 3, 5}, {0, 4, 0},
                        {0, 5, 0}, {0, 7, {}}, {0, -1, {}}, {2, 1, 10}};
  for (const auto& k : cases) {
    const std::string what = "IsOnline " + std::to_string(k.online) + ", condition " + std::to_string(k.condition);
    Component c;
    c.set("IsOnline", I(k.online));
    c.set("parProcessCondition", I(k.condition));
    c.set("parOutputDamping", D(99));
    const Lines calls = c.runMethod("syncParProcessConditionToParOutputDamping");
    EXPECT_DOUBLE_EQ(number(c, "parOutputDamping"), k.damping.value_or(99)) << what;
    Lines expected = {"IntValue [\"IsOnline\"]", "LongValue [\"parProcessCondition\"]"};
    if (k.damping) expected.push_back("AssignFloat");
    expected.push_back("SaveValues");
    EXPECT_EQ(ops(calls), ops(expected)) << what;
    // ops alone would hide which variable was read, so the second call is compared in full.
    EXPECT_EQ(calls[1], expected[1]) << what;
  }
}

// With IsOnline 1 the damping is sent to the device through an index assignment and a command, and
// the local parOutputDamping stays 99.
TEST(DampingSync, OnlineTheDampingIsWrittenToTheDevice) {
  Component c;
  c.set("IsOnline", I(1));
  c.set("parProcessCondition", I(1));
  c.set("parOutputDamping", D(99));
  EXPECT_EQ(c.runMethod("syncParProcessConditionToParOutputDamping"),
            Lines({"IntValue [\"IsOnline\"]", "AssignInt [\"variable_array_index\",42]", "SendCommandTrans [175,1]",
                   "IsAborted", "SaveValues"}));
  EXPECT_DOUBLE_EQ(number(c, "parOutputDamping"), 99);
}

}  // namespace
