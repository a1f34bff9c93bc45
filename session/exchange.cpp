#include "session/exchange.hpp"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "codec/client.hpp"
#include "refhost/langtext.hpp"

namespace qvr::session {

namespace {

using refhost::ExchangeOutcome;

constexpr std::int32_t kAdditionalStatus = 48;
constexpr std::int32_t kSeveralTransactionsDefault = 1;
constexpr std::size_t kStatusBytes = 2;

// The command of each number, learnt once: numbers do not depend on values.
using CommandNames = std::map<std::int32_t, std::string>;

CommandNames commandNames(refhost::Host& host) {
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t logged = host.errors.size();
  CommandNames names;
  for (const auto& entry : host.commandList->entries) {
    if (!host.command(entry.name)) continue;
    auto command = std::make_shared<refhost::RefCommand>(host.recorder);
    host::Ptr<host::IDDCommand> obj = command;
    host.model()->ComputeCmdAttrs(host.kernel(), host.componentModel(), entry.name, obj);
    if (command->number) names.emplace(*command->number, entry.name);  // the first with a number wins
  }
  host.errors.resize(logged);
  return names;
}

// The command described now, with the texts the component logged meanwhile
// (they explain an element that could not be found). Quiet: the host's own
// work leaves no record and no log behind.
struct Described {
  host::Ptr<refhost::RefCommand> command;
  std::vector<std::string> logged;
};

Described describe(refhost::Host& host, const std::string& name) {
  refhost::Recorder::Pause pause(host.recorder);
  const std::size_t before = host.errors.size();
  Described d;
  d.command = std::make_shared<refhost::RefCommand>(host.recorder);
  host::Ptr<host::IDDCommand> obj = d.command;
  host.model()->ComputeCmdAttrs(host.kernel(), host.componentModel(), name, obj);
  d.logged.assign(host.errors.begin() + static_cast<std::ptrdiff_t>(before), host.errors.end());
  host.errors.resize(before);
  return d;
}

std::int32_t chosenTransaction(const refhost::RefCommand& command, std::optional<std::int32_t> asked) {
  if (asked) return *asked;
  const auto& ts =
      command.transactions ? command.transactions->transactions : std::vector<host::Ptr<refhost::RefTransaction>>{};
  if (ts.size() > 1)
    for (const auto& t : ts)
      if (t && t->number == kSeveralTransactionsDefault) return kSeveralTransactionsDefault;
  return ts.empty() || !ts.front() ? 0 : ts.front()->number.value_or(0);
}

// Where the fields' variables sit in a frame whose data starts at offset.
std::vector<refhost::FrameField> placed(const std::vector<codec::Field>& fields, std::size_t offset,
                                        std::size_t dataSize) {
  std::vector<refhost::FrameField> out;
  std::size_t at = 0, groupStart = 0;
  for (const auto& f : fields) {
    if (!f.sharesPrevious) {
      groupStart = at;
      at += f.bytes;
    }
    if (f.variable.empty() || groupStart + f.bytes > dataSize) continue;
    out.push_back({f.variable, offset + groupStart, f.bytes});
  }
  return out;
}

void placeFields(refhost::Host& host, const refhost::RefCommand& command, ExchangeOutcome& out) {
  out.requestFields = frameFields(host, command, out.transaction, out.request, true);
  if (out.reply) out.replyFields = frameFields(host, command, out.transaction, *out.reply, false);
}

std::uint8_t additionalStatus(const std::optional<hart::Bytes>& reply) {
  if (!reply) return 0;
  const auto parsed = hart::parseFrame(*reply);
  std::uint8_t bits = 0;
  if (parsed)
    for (std::size_t i = kStatusBytes; i < parsed.frame->data.size(); ++i) bits |= parsed.frame->data[i];
  return bits;
}

ExchangeOutcome exchangeNamed(refhost::Host& host, hart::Transport& transport, const CommandNames& names,
                              std::int32_t number, std::optional<std::int32_t> transaction,
                              const refhost::ValueSource& view) {
  ExchangeOutcome out;
  out.transaction = transaction.value_or(0);
  const auto name = names.find(number);
  if (!host.model() || name == names.end()) {
    out.result = ExchangeOutcome::Result::CommunicationError;
    out.error = "the description has no command " + std::to_string(number);
    return out;
  }
  const Described d = describe(host, name->second);
  out.transaction = chosenTransaction(*d.command, transaction);
  codec::ExchangeResult r;
  {
    refhost::Recorder::Pause pause(host.recorder);
    r = codec::exchange(host, *d.command, out.transaction, transport, view);
    out.request = r.request;
    out.reply = r.reply;
    placeFields(host, *d.command, out);
  }
  out.error = r.error;
  if (r.request.empty() || (r.reply && !r.ok && !r.communicationError)) {
    out.result = ExchangeOutcome::Result::CommunicationError;
    for (const auto& text : d.logged) out.error += "; " + text;
  } else if (!r.reply) {
    out.result = ExchangeOutcome::Result::NoDevice;
  } else {
    out.result = ExchangeOutcome::Result::Answered;
    out.communicationStatus = r.communicationError;
    out.communicationBits = r.communicationErrors;
    out.responseCode = r.responseCode;
    out.deviceStatus = r.deviceStatus;
    out.responseType = r.responseType;
    out.responseText = refhost::chooseSegment(r.responseDescription, "en");
    if (number == kAdditionalStatus && !r.communicationError) out.extendedStatus = additionalStatus(r.reply);
  }
  out.values = r.stored;
  for (const auto& [name, value] : r.stored) host.markFromDevice(name);
  return out;
}

}  // namespace

ExchangeOutcome exchangeWith(refhost::Host& host, hart::Transport& transport, std::int32_t command,
                             std::optional<std::int32_t> transaction, const refhost::ValueSource& view) {
  return exchangeNamed(host, transport, host.model() ? commandNames(host) : CommandNames{}, command, transaction, view);
}

std::vector<refhost::FrameField> frameFields(refhost::Host& host, const refhost::RefCommand& command,
                                             std::int32_t transaction, const std::vector<std::uint8_t>& frame,
                                             bool request) {
  try {
    const auto& t = codec::transactionOf(command, transaction);
    const auto& items = request ? t.request : t.reply;
    const auto parsed = hart::parseFrame(frame);
    if (!items || !parsed) return {};
    const std::size_t size = parsed.frame->data.size();
    return placed(codec::layoutOf(host, *items, request ? "request" : "reply"), frame.size() - 1 - size, size);
  } catch (const std::exception&) {
    return {};  // a description without a layout has no fields to show
  }
}

void attach(refhost::Host& host, hart::Transport& transport) {
  auto names = std::make_shared<std::optional<CommandNames>>();
  host.methods.exchanger = [&host, &transport, names](std::int32_t command, std::optional<std::int32_t> transaction,
                                                      const refhost::ValueSource& view) {
    if (!*names && host.model()) *names = commandNames(host);
    static const CommandNames none;
    return exchangeNamed(host, transport, *names ? **names : none, command, transaction, view);
  };
}

void detach(refhost::Host& host) { host.methods.exchanger = nullptr; }

codec::ExchangeResult identify(refhost::Host& host, hart::Transport& transport) {
  auto command = codec::computeCommand(host, 0);
  if (!command) throw std::invalid_argument("the description has no command 0");
  return codec::exchange(host, *command, 0, transport);
}

}  // namespace qvr::session
