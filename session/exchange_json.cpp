#include "session/exchange_json.hpp"

#include <optional>
#include <stdexcept>

#include "codec/client.hpp"
#include "refhost/langtext.hpp"
#include "session/exchange.hpp"
#include "session/identity.hpp"
#include "session/report.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::tool {

namespace {

using nlohmann::json;

using session::hexBytes;
using session::valueJson;

// The field device status bits, most significant first.
json statusBits(std::uint8_t status) {
  static const char* const names[8] = {"primary variable out of limits", "non-primary variable out of limits",
                                       "loop current saturated",         "loop current fixed",
                                       "more status available",          "cold start",
                                       "configuration changed",          "device malfunction"};
  json out = json::array();
  for (int bit = 7; bit >= 0; --bit)
    if (status & (1u << bit)) out.push_back(names[bit]);
  return out;
}

json resultJson(const std::string& name, std::int32_t number, std::int32_t transaction, const codec::ExchangeResult& r,
                const std::string& lang = "en") {
  json out = {{"command", name}, {"number", number}, {"transaction", transaction}, {"request", hexBytes(r.request)}};
  out["reply"] = r.reply ? json(hexBytes(*r.reply)) : json(nullptr);
  if (r.reply && !r.error.empty() && !r.ok) out["error"] = r.error;
  if (!r.reply) out["error"] = r.error.empty() ? "no answer" : r.error;
  if (r.ok || r.communicationError) {
    if (r.communicationError) {
      out["communicationError"] = {{"bits", r.communicationErrors},
                                   {"text", hart::describeCommunicationErrors(r.communicationErrors)}};
    } else {
      json code = {{"code", r.responseCode}};
      if (r.responseType) {
        code["type"] = *r.responseType;
        code["description"] = refhost::chooseSegment(r.responseDescription, lang);
      }
      out["responseCode"] = code;
    }
    out["deviceStatus"] = {{"byte", r.deviceStatus}, {"bits", statusBits(r.deviceStatus)}};
  }
  json stored = json::object();
  for (const auto& [variable, value] : r.stored) stored[variable] = valueJson(value);
  out["stored"] = stored;
  if (!r.succeeded()) out["failed"] = r.failure();
  return out;
}

// The command's name, given its name or its number (the first declared
// command with that number).
std::string commandName(refhost::Host& host, const std::string& command) {
  const bool number =
      !command.empty() && command.size() <= 3 && command.find_first_not_of("0123456789") == std::string::npos;
  for (const auto& entry : host.commandList->entries) {
    if (!number && entry.name == command) return entry.name;
    if (number) {
      auto computed = codec::computeCommand(host, entry.name);
      if (computed && computed->number == std::stoi(command)) return entry.name;
    }
  }
  throw std::invalid_argument("not a command of this device: " + command);
}

// Sends the transaction (the command's first when negative).
json exchangeJson(refhost::Host& host, hart::Transport& transport, const std::string& given, std::int32_t transaction,
                  const std::string& lang) {
  const std::string name = commandName(host, given);
  auto command = codec::computeCommand(host, name);
  if (transaction < 0 && command->transactions && !command->transactions->transactions.empty())
    transaction = command->transactions->transactions.front()->number.value_or(0);
  const auto result = codec::exchange(host, *command, transaction, transport);
  return resultJson(name, command->number.value_or(-1), transaction, result, lang);
}

json transferJson(const session::VariableTransfer& t, bool showCodes) {
  json out = resultJson(t.command, t.number, t.transaction, t.result);
  if (t.index) out["index"] = *t.index;
  if (!showCodes) {
    out["request"] = session::frameHex(t.result.request, t.requestFields, false);
    if (t.result.reply) out["reply"] = session::frameHex(*t.result.reply, t.replyFields, false);
    for (auto& [variable, value] : out["stored"].items())
      if (session::isAccessCode(variable)) value = session::kMasked;
  }
  if (t.result.request.empty()) out["request"] = nullptr;
  return out;
}

json transfersJson(const std::vector<session::VariableTransfer>& transfers, bool showCodes) {
  json out = json::array();
  for (const auto& t : transfers) {
    json one = transferJson(t, showCodes);
    one["variable"] = t.variable;
    out.push_back(one);
  }
  return out;
}

// The device's value, or null when it has not given one in this session.
json deviceValue(refhost::Host& host, const std::string& variable, bool showCodes) {
  if (!host.fromDevice(variable)) return nullptr;
  return session::shownValue(variable, host.value(variable), showCodes);
}

json withDependencies(json out, const std::vector<session::VariableTransfer>& reads, bool showCodes) {
  if (!reads.empty()) out["dependencies"] = transfersJson(reads, showCodes);
  return out;
}

// Why the variable cannot take the value now, or nothing.
std::optional<std::string> refusedByHost(refhost::Host& host, const std::string& variable, const host::Value& value) {
  const session::Checked checked =
      session::checkWrite(*session::computedVariable(host, variable), session::rawJson(value));
  if (checked.value) return std::nullopt;
  if (!session::writableNow(*host.variable(variable))) return checked.reason;
  return variable + " cannot take " + codec::shownValue(value) + ": " + checked.reason;
}

}  // namespace

json identify(refhost::Host& host, session::Device& device) {
  const session::Identified identified = device.identify(host);
  json out = resultJson("read_unique_identifier", 0, 0, identified.result);
  out["described"] = identified.described();
  if (!identified.described()) {
    out["reason"] = identified.notDescribed;
    out["device"] = session::identityJson(*identified.identity);
  }
  return out;
}

json send(refhost::Host& host, hart::Transport& transport, const std::string& command, std::int32_t transaction,
          const std::string& lang) {
  return exchangeJson(host, transport, command, transaction, lang);
}

json readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable, bool showCodes,
                  std::set<std::string>& tried) {
  const auto reads = session::readDependencies(host, transport, variable, tried);
  json out = transferJson(session::readVariable(host, transport, variable), showCodes);
  out["variable"] = variable;
  out["value"] = deviceValue(host, variable, showCodes);
  return withDependencies(out, reads, showCodes);
}

json writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                   const host::Value& value, bool showCodes, std::set<std::string>& tried) {
  if (!host.variable(variable)) throw std::invalid_argument("not a variable of this device: " + variable);
  const auto reads = session::readDependencies(host, transport, variable, tried);
  if (const auto why = refusedByHost(host, variable, value)) {
    json out = {{"variable", variable}, {"error", *why}, {"failed", "not sent: " + *why}};
    out["value"] = deviceValue(host, variable, showCodes);
    return withDependencies(out, reads, showCodes);
  }
  return withDependencies(writeChecked(host, transport, variable, value, showCodes), reads, showCodes);
}

json writeChecked(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                  const host::Value& value, bool showCodes) {
  host.setValue(variable, value);
  const session::VariableTransfer t = session::writeVariable(host, transport, variable);
  json out = transferJson(t, showCodes);
  if (t.result.request.empty()) out["error"] = t.failure();
  if (!t.readFirst.empty()) out["readFirst"] = transfersJson(t.readFirst, showCodes);
  if (!t.readBack.empty()) out["readBack"] = transfersJson(t.readBack, showCodes);
  out["variable"] = variable;
  out["written"] = t.succeeded();
  out["value"] = deviceValue(host, variable, showCodes);
  return out;
}

bool anyFailed(const json& results) {
  if (results.is_array()) {
    for (const auto& r : results)
      if (anyFailed(r)) return true;
    return false;
  }
  return results.is_object() && results.contains("failed");
}

}  // namespace qvr::tool
