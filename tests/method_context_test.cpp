// The reference host's method context: what an execution sees of its own
// assignments and of the host's values, which failed exchanges abort it
// under which handling, the prompt script and the abort-at counter, the
// record of a run and its trace (every host call the component made).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refhost/host.hpp"
#include "session/run.hpp"
#include "support/fixture.hpp"

namespace {

namespace host = qvr::host;
namespace refhost = qvr::refhost;
using Outcome = refhost::ExchangeOutcome;
using Result = Outcome::Result;

host::Ptr<host::IDDMethodContext> contextFor(refhost::Host& h, const std::string& method = "m") {
  return h.componentModel()->GetMethodContext(nullptr, method);
}

// A device the test scripts: every exchange gets `outcome`; what the host
// showed it is kept.
struct FakeDevice {
  Outcome outcome;
  struct Seen {
    std::int32_t command;
    std::optional<std::int32_t> transaction;
    host::Value viewOfIndex;  // Lin2index as the request would carry it
    host::Value hostOfIndex;  // Lin2index as the host answers meanwhile
  };
  std::vector<Seen> seen;

  void attachTo(refhost::Host& h) {
    h.methods.exchanger = [this, &h](std::int32_t command, std::optional<std::int32_t> transaction,
                                     const refhost::ValueSource& view) {
      seen.push_back({command, transaction, view("Lin2index"), h.value("Lin2index")});
      Outcome o = outcome;
      o.transaction = transaction.value_or(0);
      return o;
    };
  }
};

Outcome answered(std::uint8_t code = 0, std::optional<std::int32_t> type = 0) {
  Outcome o;
  o.result = Result::Answered;
  o.responseCode = code;
  o.responseType = type;
  return o;
}

TEST(MethodContext, AssignmentsAreTheExecutionsOwnUntilSaved) {
  refhost::Host h;
  h.setValue("a", std::int64_t{1});
  {
    auto x = contextFor(h);
    x->AssignInt("a", 7);
    x->AssignFloat("f", 2.5);
    x->AssignVariable("b", "a");
    EXPECT_EQ(x->IntValue("a"), 7);
    EXPECT_EQ(x->LongValue("b"), 7);
    EXPECT_EQ(x->FloatValue("f"), 2.5);
    // Another execution and the host still see the saved values.
    EXPECT_EQ(contextFor(h, "other")->IntValue("a"), 1);
    EXPECT_EQ(h.value("a"), host::Value(std::int64_t{1}));
    x->SaveValues();
    EXPECT_EQ(h.value("a"), host::Value(std::int64_t{7}));
    EXPECT_EQ(h.value("b"), host::Value(std::int64_t{7}));
    x->AssignLong("a", 9);  // never saved
  }
  EXPECT_EQ(h.value("a"), host::Value(std::int64_t{7}));

  // The record: assignments with their values, the save with what it
  // committed in the order first assigned.
  std::vector<std::string> saved;
  for (const auto& e : h.methods.events)
    if (const auto* s = std::get_if<refhost::SaveEvent>(&e))
      for (const auto& [name, value] : s->values) saved.push_back(name);
  EXPECT_EQ(saved, (std::vector<std::string>{"a", "f", "b"}));
}

TEST(MethodContext, ReadsConvertToTheAskedWidth) {
  refhost::Host h;
  h.setValue("big", std::int64_t{0x12345});
  h.setValue("real", -2.75);
  h.setValue("huge", 1e12);
  h.setValue("text", std::string("ABC"));
  auto x = contextFor(h);
  EXPECT_EQ(x->IntValue("big"), 0x2345);  // the low 16 bits
  EXPECT_EQ(x->LongValue("big"), 0x12345);
  EXPECT_EQ(x->IntValue("real"), -2);  // truncated
  EXPECT_EQ(x->LongValue("huge"), 2147483647);
  EXPECT_EQ(x->IntValue("never"), 0);
  EXPECT_THROW(x->IntValue("text"), host::HostError);
  EXPECT_THROW(x->FloatValue("text"), host::HostError);
}

TEST(MethodContext, RequestsAreBuiltFromTheViewAndRepliesReachHostAndView) {
  refhost::Host h;
  FakeDevice device;
  device.outcome = answered();
  device.outcome.values = {{"Lin2index", std::int64_t{300}}, {"level", 4.5}};
  device.attachTo(h);
  auto x = contextFor(h);
  x->AssignInt("Lin2index", 215);  // sent without a save, as the table read does
  x->AssignFloat("level", 1.0);
  x->SendCommandTrans(174, 2);
  ASSERT_EQ(device.seen.size(), 1u);
  EXPECT_EQ(device.seen[0].viewOfIndex, host::Value(std::int64_t{215}));
  EXPECT_EQ(device.seen[0].hostOfIndex, host::Value(std::int64_t{215}));  // the component sees it too
  EXPECT_EQ(h.value("Lin2index"), host::Value(std::int64_t{300}));        // outside the exchange: the reply
  // The reply wins over the pending assignments, also at SaveValues.
  EXPECT_EQ(x->FloatValue("level"), 4.5);
  x->SaveValues();
  EXPECT_EQ(h.value("level"), host::Value(4.5));
}

TEST(MethodContext, SendsReportTheirResultAndSendCommandLeavesTheTransactionToTheHost) {
  refhost::Host h;
  auto x = contextFor(h);
  EXPECT_EQ(x->SendCommand(38), -1);  // no device attached
  FakeDevice device;
  device.attachTo(h);
  device.outcome = answered(16, 4);
  EXPECT_EQ(x->SendCommand(174), 16);
  EXPECT_FALSE(device.seen.back().transaction.has_value());
  device.outcome = Outcome{};
  device.outcome.result = Result::CommunicationError;
  EXPECT_EQ(x->SendCommandTrans(174, 1), -2);
  device.outcome = answered();
  device.outcome.communicationStatus = true;
  device.outcome.communicationBits = 0x08;
  EXPECT_EQ(x->SendCommandTrans(174, 1), -3);

  device.outcome = answered(6, 6);
  device.outcome.deviceStatus = 0x40;
  auto buffer = std::make_shared<refhost::RefByteBuffer>(h.recorder);
  x->SendWithStatus(38, buffer);
  EXPECT_EQ(buffer->bytes, (std::vector<std::uint8_t>{6, 0x40, 0}));
}

// Which failed exchange aborts the execution, before and after the switches.
TEST(MethodContext, HandlingSwitchesDecideWhichFailureAborts) {
  auto noDevice = [] { return Outcome{}; };
  auto commError = [] {
    Outcome o;
    o.result = Result::CommunicationError;
    return o;
  };
  auto commStatus = [](std::uint8_t bits) {
    Outcome o = answered();
    o.communicationStatus = true;
    o.communicationBits = bits;
    return o;
  };
  auto status = [](std::uint8_t device, std::uint8_t extended = 0) {
    Outcome o = answered();
    o.deviceStatus = device;
    o.extendedStatus = extended;
    return o;
  };
  using Switch = std::function<void(host::IDDMethodContext&)>;
  struct Case {
    const char* what;
    Switch set;
    Outcome outcome;
    bool aborts;
  };
  const Switch none = [](host::IDDMethodContext&) {};
  const Case cases[] = {
      // Before any switch.
      {"no device", none, noDevice(), false},
      {"communication error", none, commError(), true},
      {"communication status", none, commStatus(0x08), true},
      {"device status", none, status(0xFF), false},
      {"extended status", none, status(0, 0xFF), false},
      {"error code", none, answered(16, 4), false},
      {"success", none, answered(), false},
      // Each switch.
      {"no device, abort", [](auto& x) { x.SetNoDeviceHandling(1); }, noDevice(), true},
      {"communication error, ignore", [](auto& x) { x.SetCommErrorHandling(0); }, commError(), false},
      {"all communication status ignored", [](auto& x) { x.SetCommStatusHandling(127, 0); }, commStatus(0x7F), false},
      {"one status bit ignored, another set", [](auto& x) { x.SetCommStatusHandling(0x08, 0); }, commStatus(0x10),
       true},
      {"one status bit ignored, only it set", [](auto& x) { x.SetCommStatusHandling(0x08, 0); }, commStatus(0x08),
       false},
      {"device status bit, abort", [](auto& x) { x.SetDeviceStatusHandling(0x40, 1); }, status(0x40), true},
      {"device status other bit", [](auto& x) { x.SetDeviceStatusHandling(0x40, 1); }, status(0x20), false},
      {"device status set then cleared",
       [](auto& x) {
         x.SetDeviceStatusHandling(255, 1);
         x.SetDeviceStatusHandling(255, 0);
       },
       status(0x40), false},
      {"extended status, abort", [](auto& x) { x.SetExtendedStatusHandling(0x01, 1); }, status(0, 0x01), true},
      {"error code, abort", [](auto& x) { x.SetResponseCodeHandling(1); }, answered(16, 4), true},
      {"warning code, abort", [](auto& x) { x.SetResponseCodeHandling(1); }, answered(8, 2), false},
      {"code not described, abort", [](auto& x) { x.SetResponseCodeHandling(1); }, answered(99, std::nullopt), true},
      {"code 0, abort", [](auto& x) { x.SetResponseCodeHandling(1); }, answered(0), false},
  };
  for (const auto& c : cases) {
    refhost::Host h;
    FakeDevice device;
    device.outcome = c.outcome;
    device.attachTo(h);
    auto x = contextFor(h);
    c.set(*x);
    x->SendCommandTrans(174, 1);
    EXPECT_EQ(x->IsAborted(), c.aborts) << c.what;
    // Once aborted, the execution stays aborted; another does not inherit it.
    device.outcome = answered();
    x->SendCommandTrans(174, 1);
    EXPECT_EQ(x->IsAborted(), c.aborts) << c.what;
    EXPECT_FALSE(contextFor(h, "next")->IsAborted()) << c.what;
  }

  refhost::Host h;
  auto x = contextFor(h);
  EXPECT_THROW(x->SetNoDeviceHandling(2), host::HostError);
  EXPECT_THROW(x->SetDeviceStatusHandling(255, -1), host::HostError);
}

TEST(MethodContext, PromptsTakeTheScriptedAnswersInOrderThenOk) {
  refhost::Host h;
  h.methods.answers = {refhost::Answer::Ok, refhost::Answer::Abort};
  auto first = contextFor(h, "first");
  EXPECT_EQ(first->Acknowledge("one", 0), 0);
  EXPECT_FALSE(first->IsAborted());
  EXPECT_EQ(first->Acknowledge("two", 0), 1);
  EXPECT_TRUE(first->IsAborted());
  auto second = contextFor(h, "second");
  EXPECT_EQ(second->Acknowledge("three", 0), 0);  // the script is used up
  EXPECT_FALSE(second->IsAborted());

  std::vector<std::pair<std::string, refhost::Answer>> prompts;
  for (const auto& e : h.methods.events)
    if (const auto* p = std::get_if<refhost::PromptEvent>(&e)) prompts.emplace_back(p->text, p->answer);
  EXPECT_EQ(prompts,
            (std::vector<std::pair<std::string, refhost::Answer>>{
                {"one", refhost::Answer::Ok}, {"two", refhost::Answer::Abort}, {"three", refhost::Answer::Ok}}));
}

// An interactive host: the person is asked once the script is used up, a
// stop request ends the next step in abort without making it, and every
// event is told as it is recorded.
TEST(MethodContext, AnInteractiveHostAnswersStopsAndWatches) {
  refhost::Host h;
  FakeDevice device;
  device.outcome = answered();
  device.attachTo(h);
  h.methods.answers = {refhost::Answer::Ok};
  std::vector<std::string> asked;
  h.methods.ask = [&](const refhost::PromptEvent& p) {
    asked.push_back(p.text);
    return refhost::Answer::Abort;
  };
  bool stop = false;
  h.methods.stopRequested = [&] { return stop; };
  std::size_t told = 0;
  h.methods.observe = [&](const refhost::MethodEvent&) { ++told; };

  auto x = contextFor(h, "m");
  EXPECT_EQ(x->Acknowledge("scripted", 0), 0);
  EXPECT_EQ(x->Acknowledge("asked", 0), 1);
  EXPECT_EQ(asked, std::vector<std::string>{"asked"});
  EXPECT_TRUE(x->IsAborted());

  auto y = contextFor(h, "n");
  y->SendCommandTrans(174, 1);
  EXPECT_FALSE(y->IsAborted());
  stop = true;
  y->SendCommandTrans(174, 1);
  EXPECT_TRUE(y->IsAborted());
  EXPECT_EQ(device.seen.size(), 1u);  // the stopped exchange was not made
  EXPECT_TRUE(std::get<refhost::ExchangeEvent>(h.methods.events.back()).cancelled);
  EXPECT_EQ(told, h.methods.events.size());
}

// Exchanges and prompts are counted together over every execution of a run;
// the one at abortAt ends in abort without being made.
TEST(MethodContext, AbortAtCountsExchangesAndPromptsOverTheRun) {
  for (int k = 1; k <= 4; ++k) {
    refhost::Host h;
    FakeDevice device;
    device.outcome = answered();
    device.attachTo(h);
    h.methods.abortAt = k;
    auto first = contextFor(h, "first");
    first->SendCommandTrans(174, 1);  // 1
    first->Acknowledge("go on?", 0);  // 2
    auto second = contextFor(h, "second");
    second->SendCommand(38);                      // 3
    second->DisplayResponseStatus(38, 0);         // 4
    EXPECT_EQ(first->IsAborted(), k <= 2) << k;   // no reset once aborted
    EXPECT_EQ(second->IsAborted(), k >= 3) << k;  // the second starts afresh
    EXPECT_EQ(device.seen.size(), (k == 1 || k == 3) ? 1u : 2u) << k;
  }
}

TEST(MethodContext, TheRecordMarksAbortMethodsOfTheAbortedExecution) {
  refhost::Host h;
  h.methods.abortAt = 1;
  auto outer = contextFor(h, "outer");
  outer->AddAbortMethod("cleanup");
  outer->SendCommandTrans(174, 1);
  ASSERT_TRUE(outer->IsAborted());
  auto refs = outer->AbortMethods();
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->Name(), "cleanup");
  EXPECT_EQ(refs[0]->Kind(), host::ItemKind::Method);
  {
    auto registered = contextFor(h, "cleanup");
    auto stranger = contextFor(h, "somethingElse");
  }
  std::vector<std::tuple<std::string, int, bool>> executions;
  for (const auto& e : h.methods.events)
    if (const auto* x = std::get_if<refhost::ExecutionEvent>(&e))
      executions.emplace_back(x->method, x->depth, x->abortMethod);
  EXPECT_EQ(executions, (std::vector<std::tuple<std::string, int, bool>>{
                            {"outer", 1, false}, {"cleanup", 2, true}, {"somethingElse", 3, false}}));
  EXPECT_TRUE(std::get<refhost::ExchangeEvent>(h.methods.events[1]).cancelled);
}

// The text of a response code comes from the command as the component
// describes it.
TEST(MethodContext, DisplayResponseStatusShowsTheCommandsTextForTheCode) {
  qvr::testing::Component c;
  auto x = contextFor(c.host, "__QVR__ResetCCFMethod");
  c.host.methods.restart();
  x->DisplayResponseStatus(38, 16);
  x->DisplayResponseStatus(38, 77);
  ASSERT_EQ(c.host.methods.events.size(), 2u);
  const auto& known = std::get<refhost::PromptEvent>(c.host.methods.events[0]);
  EXPECT_EQ(known.text, "Access restricted");
  EXPECT_EQ(known.responseStatus, std::make_pair(38, 16));
  EXPECT_EQ(std::get<refhost::PromptEvent>(c.host.methods.events[1]).text, "response code 77 of command 38");
}

// ---- the trace of a run ----

// A run's trace as "<on>.<op> <args>" lines.
std::vector<std::string> traceLines(const nlohmann::json& run) {
  std::vector<std::string> out;
  for (const auto& call : run.at("trace"))
    out.push_back(call["on"].get<std::string>() + "." + call["op"].get<std::string>() + " " + call["args"].dump());
  return out;
}

// Every host call the component makes in a run, the objects it made and
// passed included (a buffer shown with the bytes it held when passed, the
// prompt list with its elements); the host's filling of the buffer is not a
// call.
TEST(RunTrace, HoldsEveryHostCallWithTheObjectsPassed) {
  const std::string ccf = "IDDMethodContext __QVR__ResetCCFMethod.";
  const std::vector<std::string> ccfStart = {
      "IHostObjectFactory.NewByteBuffer []",
      "IDDByteBuffer.Size [3]",
      R"(IComponentModel.GetMethodContext ["__QVR__ResetCCFMethod"])",
      ccf + "SetNoDeviceHandling [0]",
      ccf + "SetResponseCodeHandling [0]",
      ccf + "SetDeviceStatusHandling [255,0]",
      ccf + "SetExtendedStatusHandling [255,0]",
      ccf + "SendWithStatus [38,[0,0,0]]",
      ccf + "IsAborted []",
      "IDDByteBuffer.ByteAt [0]",
  };
  auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const std::string flag = "IDDMethodContext Reset_Config_changed_Flag.";
  struct Case {
    const char* method;
    std::optional<Outcome> device;  // none: no device attached
    std::vector<refhost::Answer> answers;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"__QVR__ResetCCFMethod", std::nullopt, {}, ccfStart},
      // The device refuses: the code read from the buffer is shown.
      {"__QVR__ResetCCFMethod",
       answered(16, 4),
       {},
       with(ccfStart, {ccf + "DisplayResponseStatus [38,16]", ccf + "IsAborted []"})},
      {"Reset_Config_changed_Flag",
       std::nullopt,
       {refhost::Answer::Abort},
       {"IHostObjectFactory.NewObjectCollection []",
        R"(IComponentModel.GetMethodContext ["Reset_Config_changed_Flag"])", flag + "SetPromptList [[]]",
        flag + R"(Acknowledge ["Do you want to reset the 'Config Changed Flag' ?",0])", flag + "IsAborted []",
        flag + "AbortMethods []"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.method);
    qvr::testing::Component c;
    FakeDevice device;
    if (k.device) {
      device.outcome = *k.device;
      device.attachTo(c.host);
    }
    qvr::session::RunOptions options;
    options.answers = k.answers;
    options.trace = true;
    const nlohmann::json run = qvr::session::runMethod(c.host, c.model(), k.method, options);
    EXPECT_FALSE(run.contains("error")) << run.dump();
    EXPECT_EQ(traceLines(run), k.trace);
  }
}

// An aborted execution's abort method: the component asks for the list,
// reads each reference's name and runs that method; the references are the
// host's own, named without any call.
TEST(RunTrace, AnAbortMethodIsReachedThroughTheNameTheComponentReads) {
  qvr::testing::Component c;
  qvr::session::RunOptions options;
  options.abortAt = 5;
  options.trace = true;
  const nlohmann::json run = qvr::session::runMethod(c.host, c.model(), "ReadTableFromDevice_StdLin", options);
  ASSERT_EQ(run["abortMethods"], nlohmann::json::array({"abort_ReadTableFromDevice_StdLin"})) << run.dump();
  const auto lines = traceLines(run);
  const auto asked =
      std::find(lines.begin(), lines.end(), "IDDMethodContext ReadTableFromDevice_StdLin.AbortMethods []");
  ASSERT_GE(std::distance(asked, lines.end()), std::ptrdiff_t{3}) << run["trace"].dump();
  EXPECT_EQ(std::vector<std::string>(asked, asked + 3),
            (std::vector<std::string>{"IDDMethodContext ReadTableFromDevice_StdLin.AbortMethods []",
                                      "IDDItemRef abort_ReadTableFromDevice_StdLin.Name []",
                                      R"(IComponentModel.GetMethodContext ["abort_ReadTableFromDevice_StdLin"])"}));
  // Every reference named in the trace is one the component made.
  std::size_t made = 0, named = 0;
  for (const auto& line : lines) {
    made += line.rfind("IHostObjectFactory.NewItemRef ", 0) == 0;
    named += line.rfind("IDDItemRef.Init ", 0) == 0;
  }
  EXPECT_EQ(named, made);
}

}  // namespace
