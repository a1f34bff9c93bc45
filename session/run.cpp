#include "session/run.hpp"

#include <stdexcept>

#include "session/report.hpp"

namespace qvr::session {

using nlohmann::json;

refhost::Answer parseAnswer(const std::string& text) {
  if (text == "ok") return refhost::Answer::Ok;
  if (text == "abort") return refhost::Answer::Abort;
  throw std::invalid_argument("an answer is ok or abort, not '" + text + "'");
}

bool endedInAbort(const std::vector<refhost::MethodEvent>& events) {
  const auto* first = events.empty() ? nullptr : std::get_if<refhost::ExecutionEvent>(&events.front());
  if (!first) return false;
  for (const auto& e : events) {
    if (const auto* x = std::get_if<refhost::ExchangeEvent>(&e); x && x->method == first->method && x->aborts)
      return true;
    if (const auto* p = std::get_if<refhost::PromptEvent>(&e);
        p && p->method == first->method && p->answer == refhost::Answer::Abort)
      return true;
  }
  return false;
}

json runMethod(refhost::Host& host, host::IDDDataModel& model, const std::string& method, const RunOptions& options) {
  auto declared = host.method(method);
  if (!declared) throw std::invalid_argument("not a method of this device: " + method);
  host.methods.restart();
  host.methods.answers = options.answers;
  host.methods.abortAt = options.abortAt;
  const std::map<std::string, host::Value> before = host.values();
  host::Ptr<host::IDDItem> obj;
  {
    refhost::Recorder::Pause pause(host.recorder);
    obj = declared->AsItem();
  }
  host.recorder.clear();

  std::string error;
  try {
    bool inAbort = false;
    model.ExecuteMethodBody(host.kernel(), host.componentModel(), method, obj, inAbort);
  } catch (const std::exception& e) {
    error = e.what();
  }

  const auto& events = host.methods.events;
  json out = {{"method", method}, {"aborted", endedInAbort(events)}, {"steps", stepsJson(events, options.showCodes)}};
  json abortMethods = json::array();
  for (const auto& e : events)
    if (const auto* x = std::get_if<refhost::ExecutionEvent>(&e); x && x->abortMethod)
      abortMethods.push_back(x->method);
  out["abortMethods"] = abortMethods;
  out["changed"] = changedJson(before, host.values(), options.showCodes);
  if (!error.empty()) out["error"] = error;
  if (options.trace) out["trace"] = traceJson(host.recorder.calls(), options.showCodes);
  return out;
}

}  // namespace qvr::session
