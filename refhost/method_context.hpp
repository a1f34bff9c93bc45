// What the reference host does while a device method runs: the method
// context it hands out, the device it exchanges with, the user's answers to
// prompts and the record of everything the method did.
//
// One context serves one execution. Assignments are the execution's own
// until SaveValues commits them to the host's current values; reads of the
// same execution see them. An exchange goes through the host's exchanger
// (none attached: the exchange finds no device); the reply's values become
// the host's current values at once and the execution sees them too. The
// handling switches decide which failed exchange aborts the execution.
//
// Handling in force before any switch is set: a reply that reports a
// communication error (any of its 7 bits) and a reply the host cannot use
// abort; no device, the device status bits, the extended status bits and
// response codes do not. A host without a device works on stored values, so
// an exchange then changes nothing and the method goes on unless it asked
// for SetNoDeviceHandling(1).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/method_context.hpp"

namespace qvr::refhost {

class Host;
class RefCommand;

using Values = std::vector<std::pair<std::string, host::Value>>;
using ValueSource = std::function<host::Value(const std::string& variable)>;

// Where one variable's bytes sit in a frame, counted from the frame's first
// byte (the delimiter).
struct FrameField {
  std::string variable;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// What one exchange with the device came to.
struct ExchangeOutcome {
  enum class Result {
    Answered,            // a reply the host understood (it may report an error)
    NoDevice,            // no device attached, or the device did not answer
    CommunicationError,  // no usable reply: the request could not be built or
                         // sent, or the reply was garbled or did not fit
  };
  Result result = Result::NoDevice;
  std::int32_t transaction = 0;  // the transaction used
  std::vector<std::uint8_t> request;
  std::optional<std::vector<std::uint8_t>> reply;
  std::vector<FrameField> requestFields, replyFields;
  // The reply's first status byte reported a communication error (bit 7),
  // with these bits; nothing else of the reply counts then.
  bool communicationStatus = false;
  std::uint8_t communicationBits = 0;
  std::uint8_t responseCode = 0;
  std::uint8_t deviceStatus = 0;
  // The additional status bytes of command 48, OR-ed.
  std::uint8_t extendedStatus = 0;
  // The response code's type and text as the command describes it; no type
  // when the command does not list the code.
  std::optional<std::int32_t> responseType;
  std::string responseText;
  Values values;  // the reply's values, in wire order
  std::string error;
};

// Makes one exchange: the command by number, the transaction (none: the
// host's choice), and the values the request is built from (the running
// execution's view). The exchanger stores nothing; the context does.
using Exchanger = std::function<ExchangeOutcome(std::int32_t command, std::optional<std::int32_t> transaction,
                                                const ValueSource& view)>;

enum class Answer { Ok, Abort };

// ---- the record of a method run, in order ----

// A method context was handed out for an execution; `depth` counts the
// executions running at that moment (1 for the method the host started).
struct ExecutionEvent {
  std::string method;
  int depth = 1;
  bool abortMethod = false;  // registered by the aborted execution it runs in
};
struct AssignmentEvent {
  std::string method;
  std::string op;  // AssignInt, AssignLong, AssignFloat or AssignVariable
  std::string variable;
  host::Value value;
  std::string source;  // AssignVariable's source
  bool known = true;   // false: not a variable of the host; nothing assigned
};
struct SaveEvent {
  std::string method;
  Values values;  // committed, in the order first assigned
};
struct ExchangeEvent {
  std::string method;
  int number = 0;  // counted with prompts, from 1, over the run
  std::int32_t command = 0;
  std::optional<std::int32_t> transaction;  // as the method asked
  bool cancelled = false;                   // ended in abort before it was made
  ExchangeOutcome outcome;
  bool aborts = false;  // the execution is aborted from here on
};
struct PromptEvent {
  std::string method;
  int number = 0;
  std::string text;
  // DisplayResponseStatus: the command and response code shown.
  std::optional<std::pair<std::int32_t, std::int32_t>> responseStatus;
  Answer answer = Answer::Ok;
};
using MethodEvent = std::variant<ExecutionEvent, AssignmentEvent, SaveEvent, ExchangeEvent, PromptEvent>;

// An execution that is running now.
struct RunningExecution {
  std::string method;
  bool aborted = false;
  std::vector<std::string> abortMethods;  // registered, in order
};

// What the host brings to method runs and what it records of them.
struct MethodServices {
  Exchanger exchanger;  // empty: no device
  // Answers to prompts in order; once they are used up every prompt is
  // answered Ok.
  std::vector<Answer> answers;
  // The exchange or prompt with this number ends in abort.
  std::optional<int> abortAt;

  // An interactive host: asked for each prompt once the scripted answers
  // are used up (it may block until the person answers); empty: Ok.
  std::function<Answer(const PromptEvent&)> ask;
  // Asked before each exchange and prompt: true ends that step in abort,
  // as abortAt does (the person pressed abort, or left).
  std::function<bool()> stopRequested;
  // Told of each event as it is recorded (live progress).
  std::function<void(const MethodEvent&)> observe;

  std::vector<MethodEvent> events;
  int steps = 0;             // exchanges and prompts so far
  std::size_t answered = 0;  // answers used
  // Executions running now, innermost last (each context keeps its entry).
  std::vector<const RunningExecution*> running;
  void record(MethodEvent event) {
    events.push_back(std::move(event));
    if (observe) observe(events.back());
  }
  // Clears the record and the counters, keeps device, answers and abortAt.
  void restart() {
    events.clear();
    steps = 0;
    answered = 0;
  }
};

// A method context for one execution of `method`.
host::Ptr<host::IDDMethodContext> newMethodContext(Host& host, std::string method);

// The command with that number as the component describes it now, computed
// quietly (nothing recorded, nothing logged); null when there is none.
host::Ptr<RefCommand> describedCommand(Host& host, std::int32_t number);

// Whether the command lists the code with an error type.
bool isErrorType(std::int32_t type);

}  // namespace qvr::refhost
