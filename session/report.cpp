#include "session/report.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "refhost/method_context.hpp"

namespace qvr::session {

namespace {

using nlohmann::json;
using refhost::ExchangeOutcome;

constexpr const char* kMaskedByte = "**";

const char* resultName(ExchangeOutcome::Result result) {
  switch (result) {
    case ExchangeOutcome::Result::Answered:
      return "answered";
    case ExchangeOutcome::Result::NoDevice:
      return "no device";
    case ExchangeOutcome::Result::CommunicationError:
      return "communication error";
  }
  return "";
}

const char* answerName(refhost::Answer answer) { return answer == refhost::Answer::Ok ? "ok" : "abort"; }

std::optional<double> number(const host::Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::nullopt;
}

// Equal values: numbers by value (the host's initial 0 equals 0.0), NaN
// equal to the same NaN.
bool same(const host::Value& a, const host::Value& b) {
  const auto x = number(a), y = number(b);
  if (x && y) return *x == *y || std::memcmp(&*x, &*y, sizeof(double)) == 0;
  return a == b;
}

host::Value valueIn(const std::map<std::string, host::Value>& values, const std::string& name) {
  auto it = values.find(name);
  return it == values.end() ? host::Value(std::int64_t{0}) : it->second;
}

struct StepWriter {
  bool showCodes;
  json operator()(const refhost::ExecutionEvent& e) const {
    return {{"step", "start"}, {"method", e.method}, {"depth", e.depth}, {"abortMethod", e.abortMethod}};
  }
  json operator()(const refhost::AssignmentEvent& e) const {
    json out = {{"step", "assign"},
                {"method", e.method},
                {"op", e.op},
                {"variable", e.variable},
                {"value", shownValue(e.variable, e.value, showCodes)}};
    if (!e.source.empty()) out["source"] = e.source;
    if (!e.known) out["known"] = false;
    return out;
  }
  json operator()(const refhost::SaveEvent& e) const {
    return {{"step", "save"}, {"method", e.method}, {"values", valuesJson(e.values, showCodes)}};
  }
  json operator()(const refhost::ExchangeEvent& e) const {
    json out = {{"step", "exchange"}, {"method", e.method}, {"number", e.number}, {"command", e.command}};
    if (e.cancelled) {
      out["transaction"] = e.transaction ? json(*e.transaction) : json(nullptr);
      out["result"] = "cancelled";
    } else {
      out.update(outcomeJson(e.outcome, showCodes));
    }
    out["aborts"] = e.aborts;
    return out;
  }
  json operator()(const refhost::PromptEvent& e) const {
    json out = {{"step", e.responseStatus ? "response status" : "prompt"},
                {"method", e.method},
                {"number", e.number},
                {"text", e.text},
                {"answer", answerName(e.answer)}};
    if (e.responseStatus) {
      out["command"] = e.responseStatus->first;
      out["code"] = e.responseStatus->second;
    }
    return out;
  }
};

}  // namespace

bool isAccessCode(const std::string& variable) {
  static const std::set<std::string> codes = {"parOperationCode", "parOperationCode_DIAGNOSTIC",
                                              "parOperationCode_BACKUP", "parOperationCodeOffP"};
  return codes.count(variable) != 0;
}

json valueJson(const host::Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

json shownValue(const std::string& variable, const host::Value& value, bool showCodes) {
  return !showCodes && isAccessCode(variable) ? json(kMasked) : valueJson(value);
}

json valuesJson(const refhost::Values& values, bool showCodes) {
  json out = json::object();
  for (const auto& [name, value] : values) out[name] = shownValue(name, value, showCodes);
  return out;
}

std::string frameHex(const std::vector<std::uint8_t>& frame, const std::vector<refhost::FrameField>& fields,
                     bool showCodes) {
  std::vector<bool> hidden(frame.size(), false);
  if (!showCodes)
    for (const auto& f : fields)
      if (isAccessCode(f.variable))
        for (std::size_t i = f.offset; i < f.offset + f.size && i < frame.size(); ++i) hidden[i] = hidden.back() = true;
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (hidden[i]) {
      out += kMaskedByte;
      continue;
    }
    std::snprintf(two, sizeof two, "%02X", frame[i]);
    out += two;
  }
  return out;
}

json outcomeJson(const ExchangeOutcome& o, bool showCodes) {
  json out = {{"result", resultName(o.result)}, {"transaction", o.transaction}};
  out["request"] = o.request.empty() ? json(nullptr) : json(frameHex(o.request, o.requestFields, showCodes));
  out["reply"] = o.reply ? json(frameHex(*o.reply, o.replyFields, showCodes)) : json(nullptr);
  if (o.result == ExchangeOutcome::Result::Answered) {
    if (o.communicationStatus) {
      out["communicationStatus"] = o.communicationBits;
    } else {
      json code = {{"code", o.responseCode}};
      if (o.responseType) {
        code["type"] = *o.responseType;
        code["description"] = o.responseText;
      }
      out["responseCode"] = code;
    }
    out["deviceStatus"] = o.deviceStatus;
  }
  out["values"] = valuesJson(o.values, showCodes);
  if (!o.error.empty()) out["error"] = o.error;
  return out;
}

std::string failedExchange(const json& run) {
  if (!run.contains("steps")) return "";
  for (const auto& step : run["steps"]) {
    if (step.value("step", "") != "exchange") continue;
    const std::string what = "command " + std::to_string(step.value("command", -1));
    const std::string result = step.value("result", "");
    if (result == "cancelled") continue;  // ended by the person, never sent
    if (result != "answered") return what + ": " + result + (step.contains("error") ? " (" + step["error"].get<std::string>() + ")" : "");
    if (step.contains("communicationStatus")) return what + ": the device reported a communication error";
    if (!step.contains("responseCode")) continue;
    const json& code = step["responseCode"];
    const auto number = code.value("code", 0);
    if (number != 0 && (!code.contains("type") || refhost::isErrorType(code["type"].get<std::int32_t>())))
      return what + ": the device refused it with response code " + std::to_string(number) +
             (code.contains("description") ? " (" + code["description"].get<std::string>() + ")" : "");
  }
  return "";
}

json stepsJson(const std::vector<refhost::MethodEvent>& events, bool showCodes) {
  json out = json::array();
  for (const auto& e : events) out.push_back(std::visit(StepWriter{showCodes}, e));
  return out;
}

json traceJson(const std::vector<refhost::Call>& calls, bool showCodes) {
  json out = refhost::toJson(calls);
  if (showCodes) return out;
  for (auto& call : out) {
    auto& args = call["args"];
    if (args.size() < 2 || !args[0].is_string() || !isAccessCode(args[0].get<std::string>())) continue;
    for (std::size_t i = 1; i < args.size(); ++i) args[i] = kMasked;
  }
  return out;
}

json changedJson(const std::map<std::string, host::Value>& before, const std::map<std::string, host::Value>& after,
                 bool showCodes) {
  std::set<std::string> names;
  for (const auto& [name, value] : before) names.insert(name);
  for (const auto& [name, value] : after) names.insert(name);
  json out = json::object();
  for (const auto& name : names) {
    const host::Value was = valueIn(before, name), is = valueIn(after, name);
    if (!same(was, is))
      out[name] = {{"before", shownValue(name, was, showCodes)}, {"after", shownValue(name, is, showCodes)}};
  }
  return out;
}

}  // namespace qvr::session
