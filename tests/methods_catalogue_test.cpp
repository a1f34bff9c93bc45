// The method catalogue: declaration order, attributes and their order of
// writes, validity, unknown names; and the execution frame: where the abort
// check is made and what an abort runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "methods/execution.hpp"
#include "methods/methods.hpp"
#include "support/fixture.hpp"

namespace {

using nlohmann::json;
using qvr::testing::Component;
namespace host = qvr::host;
namespace refhost = qvr::refhost;
namespace methods = qvr::methods;
using Lines = std::vector<std::string>;

const Lines kDeclarationOrder = {
    "address_post_edit_action",
    "tag_post_edit_action",
    "syncParProcessConditionToParOutputDamping",
    "method_parDistanceUnit_offline",
    "setIsOnline",
    "read_MaxDist",
    "parDistanceUnit_pre_edit",
    "parDistanceUnit_post_edit",
    "parAbsMaxMessDist_special_recalc",
    "sync_parAbsMaxMessDist_displayed",
    "post_edit_parLevelUllageMode_offline",
    "post_read_parStartMappingRecord",
    "parTagNumber_post_edit_action",
    "Reset_Config_changed_Flag",
    "Restart_Device",
    "__QVR__ResetCCFMethod",
    "post_edit_parOperationCodeOffP",
    "__QVR__init_download",
    "__QVR__init_upload",
    "__QVR__pre_download",
    "__QVR__post_download",
    "method_reread_Reset",
    "method_reread_ClearLastError",
    "method_reread_AcknowledgeAlarm",
    "method_reread_DetectionWindow",
    "read_parMamFilterBorder_again",
    "m_CopyLocalToDevice_CustomerUnit",
    "m_CustomerUnit_CopyLocalToDevice",
    "abort_ReadTableFromDevice_StdLin",
    "ReadTableFromDevice_StdLin",
    "abort_WriteTableToDevice_StdLin",
    "WriteTableToDevice_StdLin",
    "__QVR__pre_upload",
    "__QVR__post_upload",
};

constexpr const char* kResetCCFLabel = "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers";
constexpr const char* kResetCCFHelp =
    "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
    "|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell "
    "zurückgesetzt werden.";

// ComputeMethodAttrs on the declared object; the record holds its calls.
host::Ptr<refhost::RefMethod> attributes(Component& c, const std::string& name) {
  auto method = c.host.method(name);
  if (!method) throw std::runtime_error("not a declared method: " + name);
  c.host.recorder.clear();
  host::Ptr<host::IDDMethod> obj = method;
  c.model().ComputeMethodAttrs(c.host.kernel(), c.host.componentModel(), name, obj);
  return method;
}

TEST(MethodCatalogue, DeclaresThe34MethodsOnceInDeclarationOrder) {
  EXPECT_EQ(methods::names(), kDeclarationOrder);
  Component c;
  Lines declared;
  for (const auto& item : c.host.items())
    if (item->ItemRef()->Kind() == host::ItemKind::Method) declared.push_back(item->ItemRef()->Name());
  EXPECT_EQ(declared, kDeclarationOrder);
}

TEST(MethodCatalogue, LabelsAndOnlyTheResetCCFMethodHasHelpAndClass) {
  const std::map<std::string, std::string> labels = {
      {"syncParProcessConditionToParOutputDamping", "parOutputDampingSync"},
      {"method_parDistanceUnit_offline", "method_parDistanceUnit_offline"},
      {"sync_parAbsMaxMessDist_displayed", "sync_parAbsMaxMessDist_displayed"},
      {"post_edit_parLevelUllageMode_offline", "post_edit_parLevelUllageMode_offline"},
      {"Reset_Config_changed_Flag", "Reset Configuration Changed Flag"},
      {"Restart_Device", "Restart Device"},
      {"__QVR__ResetCCFMethod", kResetCCFLabel},
      {"method_reread_Reset", "method_reread_Reset"},
      {"method_reread_ClearLastError", "method_reread_ClearLastError"},
      {"method_reread_AcknowledgeAlarm", "method_reread_AcknowledgeAlarm"},
      {"method_reread_DetectionWindow", "method_reread_DetectionWindow"},
      {"read_parMamFilterBorder_again", "read_parMamFilterBorder_again"},
      {"m_CopyLocalToDevice_CustomerUnit", "m_CopyLocalToDevice_CustomerUnit"},
      {"m_CustomerUnit_CopyLocalToDevice", "m_CustomerUnit_CopyLocalToDevice"},
      {"abort_ReadTableFromDevice_StdLin", "abort_ReadTableFromDevice_StdLin"},
      {"ReadTableFromDevice_StdLin", "ReadTableFromDevice_StdLin"},
      {"abort_WriteTableToDevice_StdLin", "WriteTableToDevice_00"},
      {"WriteTableToDevice_StdLin", "WriteTableToDevice_StdLin"},
      {"__QVR__pre_upload", "|en|__QVR__pre_upload"},
  };
  Component c;
  for (const auto& name : kDeclarationOrder) {
    auto method = attributes(c, name);
    const auto label = labels.find(name);
    if (label == labels.end())
      EXPECT_FALSE(method->label.has_value()) << name << " has label " << *method->label;
    else
      EXPECT_EQ(method->label, label->second) << name;
    if (name == "__QVR__ResetCCFMethod") continue;
    EXPECT_FALSE(method->help.has_value()) << name;
    for (const auto& flag : method->classFlags) EXPECT_FALSE(flag.has_value()) << name;
  }
}

TEST(MethodCatalogue, ResetCCFWritesLabelHelpThenClearsEveryFlagBeforeSettingFlag9) {
  Component c;
  auto method = attributes(c, "__QVR__ResetCCFMethod");
  Lines writes;
  for (const auto& call : c.host.recorder.calls())
    writes.push_back(call.op + (call.args.empty() ? "" : std::string(" ").append(call.args.dump())));
  Lines expected = {"Label " + json::array({kResetCCFLabel}).dump(), "Help " + json::array({kResetCCFHelp}).dump(),
                    "ClassFlags"};
  for (int i = 0; i <= 10; ++i) expected.push_back("Flag [" + std::to_string(i) + ",false]");
  expected.push_back("Flag [9,true]");
  EXPECT_EQ(writes, expected);
  for (std::size_t i = 0; i < method->classFlags.size(); ++i) EXPECT_EQ(method->classFlags[i], i == 9) << i;
}

// Validity is whatever the host's object carries, and nothing writes it.
TEST(MethodCatalogue, ValidityIsTheHostsFlagUntouched) {
  Component c;
  for (const std::string name : {"__QVR__ResetCCFMethod", "setIsOnline", "noSuchMethod"}) {
    for (bool hostValid : {false, true}) {
      auto method = std::make_shared<refhost::RefMethod>(c.host.recorder);
      method->hostValid = hostValid;
      host::Ptr<host::IDDMethod> obj = method;
      EXPECT_EQ(c.model().ComputeMethodValidity(c.host.kernel(), c.host.componentModel(), name, obj), hostValid)
          << name;
      EXPECT_FALSE(method->valid.has_value()) << name << ": Valid was written";
    }
  }
}

TEST(MethodCatalogue, NamesMatchOnlyExactlyAndUnknownNamesDoNothing) {
  Component c;
  for (const std::string name : {"setisonline", "SetIsOnline", "SETISONLINE", "restart_device", " Restart_Device",
                                 "Restart_Device ", "__qvr__ResetCCFMethod", "", "abort_process"}) {
    auto method = std::make_shared<refhost::RefMethod>(c.host.recorder);
    host::Ptr<host::IDDMethod> obj = method;
    c.host.recorder.clear();
    EXPECT_EQ(c.model().ComputeMethodAttrs(c.host.kernel(), c.host.componentModel(), name, obj), obj) << name;
    EXPECT_FALSE(method->label || method->help || method->classFlags[9]) << name;
    host::Ptr<host::IDDItem> item = method->AsItem();
    c.host.recorder.clear();
    bool inAbort = false;
    c.model().ExecuteMethodBody(c.host.kernel(), c.host.componentModel(), name, item, inAbort);
    EXPECT_TRUE(c.host.recorder.calls().empty()) << name << " ran: " << c.host.recorder.calls().front().op;
  }
}

// ---- the execution frame over a scripted host ----

// A host whose every exchange or prompt ends in abort, or none does. Every
// context logs its calls as "<method>: <op> <args>" into one shared log.
struct Script {
  bool exchangesAbort = false;
  Lines abortMethods;  // what AbortMethods answers
  std::map<std::string, std::int64_t> values;
  Lines log;
};

class NamedRef final : public host::IDDItemRef {
 public:
  explicit NamedRef(std::string name) : name_(std::move(name)) {}
  void Init(const std::string& name, host::ItemKind) override { name_ = name; }
  std::string Name() override { return name_; }
  host::ItemKind Kind() override { return host::ItemKind::Method; }

 private:
  std::string name_;
};

class ScriptedContext final : public host::IDDMethodContext {
 public:
  ScriptedContext(Script& s, std::string method) : s_(s), method_(std::move(method)) {}
  std::int16_t IntValue(const std::string& n) override { return static_cast<std::int16_t>(read("IntValue", n)); }
  std::int32_t LongValue(const std::string& n) override { return static_cast<std::int32_t>(read("LongValue", n)); }
  double FloatValue(const std::string& n) override { return static_cast<double>(read("FloatValue", n)); }
  bool AssignInt(const std::string& n, std::int16_t v) override { return log("AssignInt", {n, v}), true; }
  bool AssignLong(const std::string& n, std::int32_t v) override { return log("AssignLong", {n, v}), true; }
  bool AssignFloat(const std::string& n, double v) override { return log("AssignFloat", {n, v}), true; }
  bool AssignVariable(const std::string& d, const std::string& s) override {
    return log("AssignVariable", {d, s}), true;
  }
  std::int32_t SaveValues() override { return log("SaveValues"), 0; }
  std::int32_t SendCommandTrans(std::int32_t c, std::int32_t t) override {
    return exchange("SendCommandTrans", {c, t});
  }
  std::int32_t SendCommand(std::int32_t c) override { return exchange("SendCommand", {c}); }
  std::int32_t SendWithStatus(std::int32_t c, const host::Ptr<host::IDDByteBuffer>&) override {
    return exchange("SendWithStatus", {c});
  }
  void DisplayResponseStatus(std::int32_t c, std::int32_t code) override {
    exchange("DisplayResponseStatus", {c, code});
  }
  void SetPromptList(const host::Ptr<host::IDDObjectCollection>&) override { log("SetPromptList"); }
  std::int32_t Acknowledge(const std::string& p, std::int32_t r) override { return exchange("Acknowledge", {p, r}); }
  bool AddAbortMethod(const std::string& m) override { return log("AddAbortMethod", {m}), true; }
  bool IsAborted() override { return log("IsAborted"), aborted_; }
  std::vector<host::Ptr<host::IDDItemRef>> AbortMethods() override {
    log("AbortMethods");
    std::vector<host::Ptr<host::IDDItemRef>> refs;
    for (const auto& m : s_.abortMethods) refs.push_back(std::make_shared<NamedRef>(m));
    return refs;
  }
  void SetCommStatusHandling(std::int32_t m, std::int32_t a) override { log("SetCommStatusHandling", {m, a}); }
  void SetDeviceStatusHandling(std::int32_t m, std::int32_t a) override { log("SetDeviceStatusHandling", {m, a}); }
  void SetExtendedStatusHandling(std::int32_t m, std::int32_t a) override { log("SetExtendedStatusHandling", {m, a}); }
  void SetNoDeviceHandling(std::int32_t a) override { log("SetNoDeviceHandling", {a}); }
  void SetCommErrorHandling(std::int32_t a) override { log("SetCommErrorHandling", {a}); }
  void SetResponseCodeHandling(std::int32_t a) override { log("SetResponseCodeHandling", {a}); }

 private:
  void log(const std::string& op, json args = json::array()) {
    s_.log.push_back(method_ + ": " + op + (args.empty() ? "" : std::string(" ").append(args.dump())));
  }
  std::int32_t exchange(const std::string& op, json args) {
    log(op, std::move(args));
    aborted_ = aborted_ || s_.exchangesAbort;
    return 0;
  }
  std::int64_t read(const std::string& op, const std::string& n) {
    log(op, {n});
    auto it = s_.values.find(n);
    return it == s_.values.end() ? 0 : it->second;
  }
  Script& s_;
  std::string method_;
  bool aborted_ = false;
};

class ScriptedModel final : public host::IComponentModel {
 public:
  explicit ScriptedModel(Script& s) : s_(s) {}
  host::Ptr<host::IDDItemList> Items() override { return nullptr; }
  host::Ptr<host::IDDErrorLog> ErrorLog() override { return nullptr; }
  host::Ptr<host::IDDMethodContext> GetMethodContext(const host::Ptr<host::IDDItem>&,
                                                     const std::string& name) override {
    s_.log.push_back("GetMethodContext " + name);
    return std::make_shared<ScriptedContext>(s_, name);
  }

 private:
  Script& s_;
};

class Frame : public ::testing::Test {
 protected:
  refhost::Host refHost;  // the host's object factory
  std::unique_ptr<host::IDDDataModel> model{QVR_CreateDDDataModel(&refHost.factory())};
  Script script;
  host::ComponentModelPtr componentModel = std::make_shared<ScriptedModel>(script);
  host::Ptr<host::IDDItem> obj;

  void run(const std::string& name, bool inAbort = false) {
    model->ExecuteMethodBody(nullptr, componentModel, name, obj, inAbort);
  }
};

// Every step once: IsAborted follows the five exchanges and prompts, and
// nothing else.
TEST_F(Frame, TheAbortCheckFollowsExchangesAndPromptsOnly) {
  methods::Execution x(*model, nullptr, componentModel, "probe", obj, false, refHost.factory());
  x.intValue("a");
  x.longValue("a");
  x.floatValue("a");
  x.assign("a", 1, methods::Width::Int16);
  x.assign("a", 2, methods::Width::Int32);
  x.assignFloat("a", 0.5);
  x.copy("a", "b");
  x.save();
  x.addAbortMethod("m");
  x.commStatusHandling(127, 1);
  x.deviceStatusHandling(255, 0);
  x.extendedStatusHandling(255, 0);
  x.noDeviceHandling(1);
  x.commErrorHandling(1);
  x.responseCodeHandling(0);
  EXPECT_FALSE(x.send(174, 1));
  EXPECT_FALSE(x.send(38));
  EXPECT_FALSE(x.sendWithStatus(38, refHost.factory().NewByteBuffer()));
  EXPECT_FALSE(x.displayResponseStatus(38, 5));
  EXPECT_FALSE(x.acknowledge("go on?"));
  EXPECT_FALSE(x.readIndexParameter(5, methods::Width::Int16));
  EXPECT_FALSE(x.writeIndexParameter(6, methods::Width::Int32));
  const Lines expected = {
      "GetMethodContext probe",
      "probe: IntValue [\"a\"]",
      "probe: LongValue [\"a\"]",
      "probe: FloatValue [\"a\"]",
      "probe: AssignInt [\"a\",1]",
      "probe: AssignLong [\"a\",2]",
      "probe: AssignFloat [\"a\",0.5]",
      "probe: AssignVariable [\"a\",\"b\"]",
      "probe: SaveValues",
      "probe: AddAbortMethod [\"m\"]",
      "probe: SetCommStatusHandling [127,1]",
      "probe: SetDeviceStatusHandling [255,0]",
      "probe: SetExtendedStatusHandling [255,0]",
      "probe: SetNoDeviceHandling [1]",
      "probe: SetCommErrorHandling [1]",
      "probe: SetResponseCodeHandling [0]",
      "probe: SendCommandTrans [174,1]",
      "probe: IsAborted",
      "probe: SendCommand [38]",
      "probe: IsAborted",
      "probe: SendWithStatus [38]",
      "probe: IsAborted",
      "probe: DisplayResponseStatus [38,5]",
      "probe: IsAborted",
      "probe: SetPromptList",
      "probe: Acknowledge [\"go on?\",0]",
      "probe: IsAborted",
      "probe: AssignInt [\"variable_array_index\",5]",
      "probe: SendCommandTrans [174,1]",
      "probe: IsAborted",
      "probe: AssignLong [\"variable_array_index\",6]",
      "probe: SendCommandTrans [175,1]",
      "probe: IsAborted",
  };
  EXPECT_EQ(script.log, expected);
}

// A body may prepare host objects before it needs the context.
TEST_F(Frame, TheContextIsObtainedOnFirstUseOnly) {
  methods::Execution x(*model, nullptr, componentModel, "probe", obj, false, refHost.factory());
  EXPECT_TRUE(script.log.empty());
  x.save();
  x.save();
  EXPECT_EQ(script.log, Lines({"GetMethodContext probe", "probe: SaveValues", "probe: SaveValues"}));
}

// Online, syncParProcessConditionToParOutputDamping writes the damping and
// then saves: an abort at the write runs the abort methods, nested and in
// registration order, and the save never comes. The second abort method is
// the same body: with InAbort it runs to its save although its own exchange
// ends in abort, and runs no abort methods of its own.
TEST_F(Frame, AnAbortRunsTheAbortMethodsNestedInOrderThenEndsTheBody) {
  script.exchangesAbort = true;
  script.values["IsOnline"] = 1;
  script.abortMethods = {"setIsOnline", "syncParProcessConditionToParOutputDamping"};
  run("syncParProcessConditionToParOutputDamping");
  const std::string sync = "syncParProcessConditionToParOutputDamping: ";
  const Lines expected = {
      "GetMethodContext syncParProcessConditionToParOutputDamping",
      sync + "IntValue [\"IsOnline\"]",
      sync + "AssignInt [\"variable_array_index\",42]",
      sync + "SendCommandTrans [175,1]",
      sync + "IsAborted",
      sync + "AbortMethods",
      "GetMethodContext setIsOnline",
      "setIsOnline: AssignInt [\"IsOnline\",1]",
      "setIsOnline: SaveValues",
      "GetMethodContext syncParProcessConditionToParOutputDamping",
      sync + "IntValue [\"IsOnline\"]",
      sync + "AssignInt [\"variable_array_index\",42]",
      sync + "SendCommandTrans [175,1]",
      sync + "IsAborted",
      sync + "SaveValues",
  };
  EXPECT_EQ(script.log, expected);
}

TEST_F(Frame, AnAbortWithoutAbortMethodsEndsTheBodyAndNothingElseHappens) {
  script.exchangesAbort = true;
  script.values["IsOnline"] = 1;
  run("syncParProcessConditionToParOutputDamping");
  ASSERT_FALSE(script.log.empty());
  EXPECT_EQ(script.log.back(), "syncParProcessConditionToParOutputDamping: AbortMethods");
  EXPECT_EQ(std::count(script.log.begin(), script.log.end(), "syncParProcessConditionToParOutputDamping: SaveValues"),
            0);
}

// Run by the host with InAbort true, a body whose exchange fails goes on to
// its next step and ends normally.
TEST_F(Frame, WithInAbortAFailedExchangeNeverEndsTheBody) {
  script.exchangesAbort = true;
  script.values["IsOnline"] = 1;
  script.abortMethods = {"setIsOnline"};
  run("syncParProcessConditionToParOutputDamping", true);
  ASSERT_FALSE(script.log.empty());
  EXPECT_EQ(script.log.back(), "syncParProcessConditionToParOutputDamping: SaveValues");
  for (const auto& line : script.log) EXPECT_EQ(line.find("AbortMethods"), std::string::npos) << line;
}

// Without an abort the same body runs to its end, and AbortMethods is never
// asked for.
TEST_F(Frame, WithoutAnAbortTheBodyRunsToItsEnd) {
  script.values["IsOnline"] = 1;
  script.abortMethods = {"setIsOnline"};
  run("syncParProcessConditionToParOutputDamping");
  ASSERT_FALSE(script.log.empty());
  EXPECT_EQ(script.log.back(), "syncParProcessConditionToParOutputDamping: SaveValues");
  for (const auto& line : script.log) EXPECT_EQ(line.find("AbortMethods"), std::string::npos) << line;
}

}  // namespace
