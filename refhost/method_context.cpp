#include "refhost/method_context.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "refhost/host.hpp"
#include "refhost/langtext.hpp"

namespace qvr::refhost {

namespace {

// Results of the sends: the response code of an answered exchange, or one of
// these.
constexpr std::int32_t kNoDevice = -1;
constexpr std::int32_t kCommunicationError = -2;
constexpr std::int32_t kCommunicationStatus = -3;
constexpr std::int32_t kCancelled = -4;

constexpr std::int32_t kIgnore = 0;
constexpr std::int32_t kAbort = 1;

// Which failed exchanges abort the execution: one bit per status bit that
// aborts, and one switch for each kind of failure without status bits.
struct Handling {
  std::uint8_t communicationStatus = 0x7F;
  std::uint8_t deviceStatus = 0;
  std::uint8_t extendedStatus = 0;
  bool noDevice = false;
  bool communicationError = true;
  bool responseCode = false;

  bool aborts(const ExchangeOutcome& o) const {
    switch (o.result) {
      case ExchangeOutcome::Result::NoDevice:
        return noDevice;
      case ExchangeOutcome::Result::CommunicationError:
        return communicationError;
      case ExchangeOutcome::Result::Answered:
        break;
    }
    if (o.communicationStatus)
      return o.communicationBits == 0 ? communicationError : (o.communicationBits & communicationStatus) != 0;
    const bool refused = o.responseCode != 0 && (!o.responseType || isErrorType(*o.responseType));
    return (responseCode && refused) || (o.deviceStatus & deviceStatus) != 0 ||
           (o.extendedStatus & extendedStatus) != 0;
  }
};

std::int32_t checkedAction(std::int32_t action, const char* op) {
  if (action != kIgnore && action != kAbort)
    throw host::HostError(std::string(op) + ": action " + std::to_string(action) +
                          " is neither 0 (ignore) nor 1 (abort)");
  return action;
}

void applyMask(std::uint8_t& bits, std::int32_t mask, std::int32_t action) {
  const auto m = static_cast<std::uint8_t>(mask & 0xFF);
  bits = action == kAbort ? static_cast<std::uint8_t>(bits | m) : static_cast<std::uint8_t>(bits & ~m);
}

nlohmann::json valueJson(const host::Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

// Whole numbers keep their bit pattern in the narrower width; reals are
// truncated towards zero and held within the width.
template <class T>
T integral(const host::Value& v, const std::string& name) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<T>(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    if (std::isnan(*d)) return 0;
    const double t = std::trunc(*d);
    if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(t);
  }
  if (std::holds_alternative<std::string>(v)) throw host::HostError(name + " holds text, not a number");
  return 0;
}

class MethodContext final : public host::IDDMethodContext {
 public:
  MethodContext(Host& h, std::string method) : h_(h), on_("IDDMethodContext " + method) {
    self_.method = std::move(method);
    auto& running = h_.methods.running;
    ExecutionEvent e{self_.method, static_cast<int>(running.size()) + 1, false};
    if (!running.empty()) {
      const RunningExecution& outer = *running.back();
      e.abortMethod = outer.aborted && std::find(outer.abortMethods.begin(), outer.abortMethods.end(), self_.method) !=
                                           outer.abortMethods.end();
    }
    h_.methods.record(std::move(e));
    running.push_back(&self_);
  }
  ~MethodContext() override {
    auto& running = h_.methods.running;
    running.erase(std::remove(running.begin(), running.end(), &self_), running.end());
  }
  MethodContext(const MethodContext&) = delete;
  MethodContext& operator=(const MethodContext&) = delete;

  std::int16_t IntValue(const std::string& n) override {
    h_.recorder.add(on_, "IntValue", {n});
    return integral<std::int16_t>(current(n), n);
  }
  std::int32_t LongValue(const std::string& n) override {
    h_.recorder.add(on_, "LongValue", {n});
    return integral<std::int32_t>(current(n), n);
  }
  double FloatValue(const std::string& n) override {
    h_.recorder.add(on_, "FloatValue", {n});
    const host::Value v = current(n);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (std::holds_alternative<std::string>(v)) throw host::HostError(n + " holds text, not a number");
    return 0;
  }
  bool AssignInt(const std::string& n, std::int16_t v) override { return assign("AssignInt", n, std::int64_t{v}); }
  bool AssignLong(const std::string& n, std::int32_t v) override { return assign("AssignLong", n, std::int64_t{v}); }
  bool AssignFloat(const std::string& n, double v) override { return assign("AssignFloat", n, v); }
  bool AssignVariable(const std::string& d, const std::string& s) override {
    h_.recorder.add(on_, "AssignVariable", {d, s});
    AssignmentEvent e{self_.method, "AssignVariable", d, {}, s, known(d) && known(s)};
    if (e.known) {
      e.value = current(s);
      put(d, e.value);
    }
    const bool done = e.known;
    h_.methods.record(std::move(e));
    return done;
  }
  std::int32_t SaveValues() override {
    h_.recorder.add(on_, "SaveValues");
    SaveEvent e{self_.method, {}};
    for (const auto& n : order_) {
      h_.setValue(n, pending_.at(n));
      e.values.emplace_back(n, pending_.at(n));
    }
    pending_.clear();
    order_.clear();
    h_.methods.record(std::move(e));
    return 0;
  }
  std::int32_t SendCommandTrans(std::int32_t c, std::int32_t t) override {
    h_.recorder.add(on_, "SendCommandTrans", {c, t});
    return exchange(c, t).result;
  }
  std::int32_t SendCommand(std::int32_t c) override {
    h_.recorder.add(on_, "SendCommand", {c});
    return exchange(c, std::nullopt).result;
  }
  // The buffer (as passed, shown in the record) gets the response code,
  // the device status and the communication status bits; three zeros when
  // the exchange was cancelled. The host fills its own buffer directly.
  std::int32_t SendWithStatus(std::int32_t c, const Ptr<host::IDDByteBuffer>& b) override {
    h_.recorder.add(on_, "SendWithStatus", nlohmann::json::array({c, bufferArg(b)}));
    auto buffer = checked<RefByteBuffer>(b, "IDDMethodContext::SendWithStatus", "a byte buffer");
    const Sent sent = exchange(c, std::nullopt);
    if (buffer) {
      buffer->bytes.assign(3, 0);
      if (sent.outcome)
        buffer->bytes = {sent.outcome->responseCode, sent.outcome->deviceStatus, sent.outcome->communicationBits};
    }
    return sent.result;
  }
  void DisplayResponseStatus(std::int32_t c, std::int32_t code) override {
    h_.recorder.add(on_, "DisplayResponseStatus", {c, code});
    prompt(responseStatusText(c, code), std::make_pair(c, code));
  }
  void SetPromptList(const Ptr<host::IDDObjectCollection>& list) override {
    h_.recorder.add(on_, "SetPromptList", nlohmann::json::array({collectionArg(list)}));
    checked<RefObjectCollection>(list, "IDDMethodContext::SetPromptList", "an object collection");
  }
  std::int32_t Acknowledge(const std::string& text, std::int32_t r) override {
    h_.recorder.add(on_, "Acknowledge", {text, r});
    return prompt(text, std::nullopt) == Answer::Ok ? 0 : 1;
  }
  bool AddAbortMethod(const std::string& m) override {
    h_.recorder.add(on_, "AddAbortMethod", {m});
    self_.abortMethods.push_back(m);
    return true;
  }
  bool IsAborted() override {
    h_.recorder.add(on_, "IsAborted");
    return self_.aborted;
  }
  std::vector<Ptr<host::IDDItemRef>> AbortMethods() override {
    h_.recorder.add(on_, "AbortMethods");
    // The host names the references itself: no Init of the component's.
    std::vector<Ptr<host::IDDItemRef>> refs;
    for (const auto& m : self_.abortMethods)
      refs.push_back(std::make_shared<RefItemRef>(h_.recorder, m, host::ItemKind::Method));
    return refs;
  }
  void SetCommStatusHandling(std::int32_t m, std::int32_t a) override {
    h_.recorder.add(on_, "SetCommStatusHandling", {m, a});
    applyMask(handling_.communicationStatus, m & 0x7F, checkedAction(a, "SetCommStatusHandling"));
  }
  void SetDeviceStatusHandling(std::int32_t m, std::int32_t a) override {
    h_.recorder.add(on_, "SetDeviceStatusHandling", {m, a});
    applyMask(handling_.deviceStatus, m, checkedAction(a, "SetDeviceStatusHandling"));
  }
  void SetExtendedStatusHandling(std::int32_t m, std::int32_t a) override {
    h_.recorder.add(on_, "SetExtendedStatusHandling", {m, a});
    applyMask(handling_.extendedStatus, m, checkedAction(a, "SetExtendedStatusHandling"));
  }
  void SetNoDeviceHandling(std::int32_t a) override {
    h_.recorder.add(on_, "SetNoDeviceHandling", {a});
    handling_.noDevice = checkedAction(a, "SetNoDeviceHandling") == kAbort;
  }
  void SetCommErrorHandling(std::int32_t a) override {
    h_.recorder.add(on_, "SetCommErrorHandling", {a});
    handling_.communicationError = checkedAction(a, "SetCommErrorHandling") == kAbort;
  }
  void SetResponseCodeHandling(std::int32_t a) override {
    h_.recorder.add(on_, "SetResponseCodeHandling", {a});
    handling_.responseCode = checkedAction(a, "SetResponseCodeHandling") == kAbort;
  }

 private:
  struct Sent {
    std::int32_t result = 0;
    const ExchangeOutcome* outcome = nullptr;  // none when cancelled
  };

  // The execution's view: its own assignments, then the host's values.
  host::Value current(const std::string& n) const {
    auto it = pending_.find(n);
    return it != pending_.end() ? it->second : h_.value(n);
  }
  bool known(const std::string& n) {
    Recorder::Pause pause(h_.recorder);
    return h_.variable(n) != nullptr;
  }
  void put(const std::string& n, host::Value v) {
    if (!pending_.count(n)) order_.push_back(n);
    pending_[n] = std::move(v);
  }
  void forget(const std::string& n) {
    if (pending_.erase(n)) order_.erase(std::find(order_.begin(), order_.end(), n));
  }
  bool assign(const char* op, const std::string& n, host::Value v) {
    h_.recorder.add(on_, op, {n, valueJson(v)});
    AssignmentEvent e{self_.method, op, n, v, "", known(n)};
    if (e.known) put(n, std::move(v));
    const bool done = e.known;
    h_.methods.record(std::move(e));
    return done;
  }

  // The next exchange or prompt: its number and whether it ends in abort
  // whatever happens.
  int nextStep(bool& cancelled) {
    const int number = ++h_.methods.steps;
    cancelled = (h_.methods.abortAt && *h_.methods.abortAt == number) ||
                (h_.methods.stopRequested && h_.methods.stopRequested());
    return number;
  }

  Sent exchange(std::int32_t command, std::optional<std::int32_t> transaction) {
    ExchangeEvent e{self_.method, 0, command, transaction, false, {}, false};
    e.number = nextStep(e.cancelled);
    if (e.cancelled) {
      e.aborts = self_.aborted = true;
      h_.methods.record(std::move(e));
      return {kCancelled, nullptr};
    }
    if (h_.methods.exchanger) {
      // The host prepares the request from the execution's view, and so
      // does the component when it describes the command meanwhile.
      Host::Overlay overlay(h_, pending_);
      e.outcome = h_.methods.exchanger(command, transaction, [this](const std::string& n) { return current(n); });
    } else {
      e.outcome.result = ExchangeOutcome::Result::NoDevice;
      e.outcome.transaction = transaction.value_or(0);
      e.outcome.error = "no device";
    }
    for (const auto& [n, v] : e.outcome.values) {
      h_.setValue(n, v);
      forget(n);
    }
    e.aborts = handling_.aborts(e.outcome);
    if (e.aborts) self_.aborted = true;
    std::int32_t result = e.outcome.responseCode;
    if (e.outcome.result == ExchangeOutcome::Result::NoDevice)
      result = kNoDevice;
    else if (e.outcome.result == ExchangeOutcome::Result::CommunicationError)
      result = kCommunicationError;
    else if (e.outcome.communicationStatus)
      result = kCommunicationStatus;
    h_.methods.record(std::move(e));
    return {result, &std::get<ExchangeEvent>(h_.methods.events.back()).outcome};
  }

  Answer prompt(std::string text, std::optional<std::pair<std::int32_t, std::int32_t>> responseStatus) {
    PromptEvent e{self_.method, 0, std::move(text), responseStatus, Answer::Ok};
    bool cancelled = false;
    e.number = nextStep(cancelled);
    auto& m = h_.methods;
    if (cancelled)
      e.answer = Answer::Abort;
    else if (m.answered < m.answers.size())
      e.answer = m.answers[m.answered++];
    else if (m.ask)
      e.answer = m.ask(e);
    if (e.answer == Answer::Abort) self_.aborted = true;
    const Answer answer = e.answer;
    m.record(std::move(e));
    return answer;
  }

  std::string responseStatusText(std::int32_t command, std::int32_t code) {
    if (auto described = describedCommand(h_, command); described && described->responseCodes)
      for (const auto& c : described->responseCodes->codes)
        if (c && c->code == code) return chooseSegment(c->description.value_or(""), "en");
    return "response code " + std::to_string(code) + " of command " + std::to_string(command);
  }

  Host& h_;
  std::string on_;
  RunningExecution self_;
  std::map<std::string, host::Value> pending_;
  std::vector<std::string> order_;  // pending names, first assigned first
  Handling handling_;
};

}  // namespace

bool isErrorType(std::int32_t type) { return type >= 3; }

host::Ptr<host::IDDMethodContext> newMethodContext(Host& host, std::string method) {
  return std::make_shared<MethodContext>(host, std::move(method));
}

host::Ptr<RefCommand> describedCommand(Host& host, std::int32_t number) {
  if (!host.model() || !host.commandList) return nullptr;
  Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  host::Ptr<RefCommand> found;
  for (const auto& entry : host.commandList->entries) {
    if (!host.command(entry.name)) continue;
    auto command = std::make_shared<RefCommand>(host.recorder);
    host::Ptr<host::IDDCommand> obj = command;
    host.model()->ComputeCmdAttrs(host.kernel(), host.componentModel(), entry.name, obj);
    if (command->number == number) {
      found = command;
      break;
    }
  }
  host.errors.resize(logged);
  return found;
}

}  // namespace qvr::refhost
