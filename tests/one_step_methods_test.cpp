// The one-step methods: the exact calls each makes on its method context,
// and the values they leave in the host.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fixture.hpp"

namespace {

using qvr::testing::Component;
namespace host = qvr::host;
using Lines = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, host::Value>>;

// Runs a method as the host does and returns the calls on its context, as
// "<op> <args>", after the context was obtained for that method.
Lines run(Component& c, const std::string& name) {
  Lines out = c.runMethod(name);
  const auto& calls = c.host.recorder.calls();
  EXPECT_FALSE(calls.empty()) << name << " obtained no context";
  if (calls.empty()) return out;
  EXPECT_EQ(calls.front().op, "GetMethodContext") << name;
  EXPECT_EQ(calls.front().args, nlohmann::json::array({name})) << name;
  return out;
}

struct Case {
  const char* method;
  Values values;  // current values before the run
  Lines calls;
};

// A copy A <- B and its commit.
Lines copied(const std::string& destination, const std::string& source) {
  return {"AssignVariable [\"" + destination + "\",\"" + source + "\"]", "SaveValues"};
}

// Read index parameter N with the index assigned by AssignLong.
Lines reread(int index) {
  return {"AssignLong [\"variable_array_index\"," + std::to_string(index) + "]", "SendCommandTrans [174,1]",
          "IsAborted"};
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(OneStepMethods, EachMakesExactlyItsCalls) {
  const Case cases[] = {
      {"address_post_edit_action", {}, copied("parCommAddress", "polling_address")},
      {"tag_post_edit_action", {}, copied("parTagNumber", "tag")},
      {"parTagNumber_post_edit_action", {}, copied("tag", "parTagNumber")},
      {"sync_parAbsMaxMessDist_displayed", {}, copied("parAbsMaxMessDist_displayed", "parAbsMaxMessDist")},
      {"parDistanceUnit_pre_edit", {}, copied("parDistanceUnit_cache", "parDistanceUnit")},
      {"m_CopyLocalToDevice_CustomerUnit", {}, copied("parCustomerUnit", "parLocalCustomerUnit_StdLin")},
      {"m_CustomerUnit_CopyLocalToDevice", {}, copied("parLocalCustomerUnit_StdLin", "parCustomerUnit")},
      {"setIsOnline", {}, {"AssignInt [\"IsOnline\",1]", "SaveValues"}},
      {"post_edit_parOperationCodeOffP",
       {},
       Lines{"SetDeviceStatusHandling [255,0]", "SetResponseCodeHandling [0]"} +
           copied("parOperationCode", "parOperationCodeOffP")},
      {"method_reread_Reset", {}, reread(35)},
      {"method_reread_ClearLastError", {}, reread(111)},
      {"method_reread_AcknowledgeAlarm", {}, reread(68)},
      {"method_reread_DetectionWindow", {}, reread(965)},
      {"read_parMamFilterBorder_again", {}, reread(92)},
      {"read_MaxDist", {{"DownloadActive", std::int64_t{0}}}, Lines{"IntValue [\"DownloadActive\"]"} + reread(85)},
      // During a download nothing is read.
      {"read_MaxDist", {{"DownloadActive", std::int64_t{1}}}, {"IntValue [\"DownloadActive\"]"}},
      {"read_MaxDist", {{"DownloadActive", std::int64_t{-1}}}, {"IntValue [\"DownloadActive\"]"}},
      {"post_read_parStartMappingRecord",
       {{"parStartMappingRecord", std::int64_t{0}}},
       {"IntValue [\"parStartMappingRecord\"]"}},
      // Command 174 goes without a transaction number.
      {"post_read_parStartMappingRecord",
       {{"parStartMappingRecord", std::int64_t{1}}},
       {"IntValue [\"parStartMappingRecord\"]", "AssignInt [\"variable_array_index\",2]", "SendCommand [174]",
        "IsAborted"}},
  };
  for (const auto& c : cases) {
    Component component;
    for (const auto& [name, value] : c.values) component.set(name, value);
    EXPECT_EQ(run(component, c.method), c.calls) << c.method;
  }
}

TEST(OneStepMethods, CopiesReachTheHostWithTheirSave) {
  struct Copy {
    const char* method;
    const char* destination;
    const char* source;
  };
  const Copy copies[] = {
      {"address_post_edit_action", "parCommAddress", "polling_address"},
      {"tag_post_edit_action", "parTagNumber", "tag"},
      {"parTagNumber_post_edit_action", "tag", "parTagNumber"},
      {"parDistanceUnit_pre_edit", "parDistanceUnit_cache", "parDistanceUnit"},
      {"post_edit_parOperationCodeOffP", "parOperationCode", "parOperationCodeOffP"},
  };
  for (const auto& copy : copies) {
    Component c;
    const host::Value value = std::int64_t{517};
    c.set(copy.source, value);
    run(c, copy.method);
    EXPECT_EQ(c.host.value(copy.destination), value) << copy.method;
  }
  Component c;
  run(c, "setIsOnline");
  EXPECT_EQ(c.host.value("IsOnline"), host::Value(std::int64_t{1}));
}

}  // namespace
