#include "codec/client.hpp"

#include <cmath>

#include "refhost/host.hpp"
#include "refhost/langtext.hpp"

namespace qvr::codec {
namespace {

constexpr std::uint8_t kReadUniqueIdentifier = 0;

std::string frameTypeName(hart::FrameType type) {
  switch (type) {
    case hart::FrameType::Burst:
      return "burst (BACK)";
    case hart::FrameType::Request:
      return "master request (STX)";
    case hart::FrameType::Reply:
      return "slave reply (ACK)";
  }
  return "unknown";
}

std::uint8_t commandNumberOf(const refhost::RefCommand& command) {
  if (!command.number) throw CodecError("the command has no number");
  if (*command.number < 0 || *command.number > 255)
    throw CodecError("command number " + std::to_string(*command.number) + " does not fit one byte");
  return static_cast<std::uint8_t>(*command.number);
}

std::uint64_t identityValue(const ValueSource& valueOf, const std::string& name, std::uint64_t limit) {
  const host::Value value = valueOf(name);
  std::int64_t number = 0;
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    number = *i;
  } else if (const auto* d = std::get_if<double>(&value)) {
    number = *d >= 0 && *d <= static_cast<double>(limit) && std::trunc(*d) == *d ? static_cast<std::int64_t>(*d) : -1;
  } else if (!std::holds_alternative<std::monostate>(value)) {
    number = -1;
  }
  if (number < 0 || static_cast<std::uint64_t>(number) > limit)
    throw CodecError(name + " holds " + shownValue(value) + ", not a valid part of the unique address");
  return static_cast<std::uint64_t>(number);
}

bool isBroadcast(const hart::UniqueAddress& address) {
  for (std::uint8_t byte : address)
    if (byte != 0) return false;
  return true;
}

// The reply answers this request: a slave's reply, same command, same
// master, same address form and address (a broadcast request is answered
// from the device's own address).
void checkAnswers(const hart::Frame& request, const hart::Frame& reply) {
  if (reply.type != hart::FrameType::Reply)
    throw CodecError("the reply is a " + frameTypeName(reply.type) + " frame, not a slave reply");
  if (reply.command != request.command)
    throw CodecError("the reply is for command " + std::to_string(reply.command) + ", the request was command " +
                     std::to_string(request.command));
  if (reply.primaryMaster != request.primaryMaster) throw CodecError("the reply is addressed to the other master");
  if (reply.longAddress != request.longAddress)
    throw CodecError(std::string("the reply has a ") + (reply.longAddress ? "long" : "short") +
                     " frame, the request a " + (request.longAddress ? "long" : "short") + " one");
  if (request.longAddress ? reply.uniqueAddress != request.uniqueAddress && !isBroadcast(request.uniqueAddress)
                          : reply.pollingAddress != request.pollingAddress)
    throw CodecError("the reply comes from another device's address");
}

void describeResponse(const refhost::RefCommand& command, ExchangeResult& result) {
  if (!command.responseCodes) return;
  for (const auto& code : command.responseCodes->codes) {
    if (code && code->code && *code->code == result.responseCode) {
      result.responseType = code->type;
      result.responseDescription = code->description.value_or("");
      return;
    }
  }
}

// A code the command lists as an error, or one it does not list.
bool refusal(std::uint8_t code, const std::optional<std::int32_t>& type) {
  return code != 0 && (!type || refhost::isErrorType(*type));
}

// How many leading fields make up the two status bytes, or nothing when the
// description does not start with them.
std::optional<std::size_t> statusFieldCount(std::span<const Field> fields) {
  for (std::size_t count = 0; count <= fields.size(); ++count) {
    const std::size_t size = wireSize(fields.first(count));
    if (size == 2) return count;
    if (size > 2) break;
  }
  return std::nullopt;
}

}  // namespace

const refhost::RefTransaction& transactionOf(const refhost::RefCommand& command, std::int32_t transaction) {
  if (command.transactions)
    for (const auto& t : command.transactions->transactions)
      if (t && t->number && *t->number == transaction) return *t;
  throw CodecError("the command has no transaction " + std::to_string(transaction));
}

namespace {
ValueSource currentValues(const refhost::Host& host) {
  return [&host](const std::string& name) { return host.value(name); };
}
}  // namespace

hart::Bytes requestData(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction) {
  return requestData(host, command, transaction, currentValues(host));
}

hart::Bytes requestData(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        const ValueSource& valueOf) {
  const refhost::RefTransaction& t = transactionOf(command, transaction);
  if (!t.request) return {};
  const std::vector<Field> fields = layoutOf(host, *t.request, "request");
  hart::Bytes data = encodeFields(fields, valueOf);
  if (data.size() > hart::kMaxDataBytes)
    throw CodecError("the request needs " + std::to_string(data.size()) + " data bytes, more than a frame carries");
  return data;
}

hart::UniqueAddress uniqueAddressOf(const refhost::Host& host) { return uniqueAddressOf(currentValues(host)); }

hart::UniqueAddress uniqueAddressOf(const ValueSource& valueOf) {
  return hart::makeUniqueAddress(static_cast<std::uint8_t>(identityValue(valueOf, "manufacturer_id", 0xFF)),
                                 static_cast<std::uint8_t>(identityValue(valueOf, "device_type", 0xFF)),
                                 static_cast<std::uint32_t>(identityValue(valueOf, "device_id", 0xFFFFFF)));
}

hart::Frame requestFrame(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                         const Addressing& addressing) {
  return requestFrame(host, command, transaction, currentValues(host), addressing);
}

hart::Frame requestFrame(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                         const ValueSource& valueOf, const Addressing& addressing) {
  const std::uint8_t number = commandNumberOf(command);
  if (addressing.pollingAddress > hart::kPollingAddressMask)
    throw CodecError("polling address " + std::to_string(addressing.pollingAddress) + " is above 63");
  hart::Bytes data = requestData(host, command, transaction, valueOf);
  hart::Frame frame =
      number == kReadUniqueIdentifier
          ? hart::shortFrame(hart::FrameType::Request, addressing.pollingAddress, number, std::move(data))
          : hart::longFrame(hart::FrameType::Request, uniqueAddressOf(valueOf), number, std::move(data));
  frame.primaryMaster = addressing.primaryMaster;
  return frame;
}

bool ExchangeResult::refused() const { return ok && refusal(responseCode, responseType); }

std::string ExchangeResult::failure() const {
  if (refused()) {
    std::string text = "the device refused it: response code " + std::to_string(responseCode);
    const std::string described = refhost::chooseSegment(responseDescription, "en");
    return text + (described.empty() ? " (not a code this command lists)" : " (" + described + ")");
  }
  if (ok) return "";
  return error.empty() ? "no answer" : error;
}

namespace {
void store(refhost::Host& host, const Values& values) {
  for (const auto& [name, value] : values) {
    host.setValue(name, value);
    host.markFromDevice(name);
  }
}
}  // namespace

void takeReply(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
               const hart::Frame& request, std::span<const std::uint8_t> replyFrame, ExchangeResult& result) {
  readReply(host, command, transaction, request, replyFrame, result);
  store(host, result.stored);
}

void readReply(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
               const hart::Frame& request, std::span<const std::uint8_t> replyFrame, ExchangeResult& result) {
  result.ok = false;
  result.stored.clear();
  try {
    const hart::FrameParseResult parsed = hart::parseFrame(replyFrame);
    if (!parsed) throw CodecError("bad reply frame: " + parsed.message);
    const hart::Frame& reply = *parsed.frame;
    checkAnswers(request, reply);
    const std::optional<hart::ReplyStatus> status = hart::replyStatus(reply.data);
    if (!status)
      throw CodecError("the reply carries " + std::to_string(reply.data.size()) +
                       " data bytes, fewer than the two status bytes");
    result.communicationError = status->communicationError;
    result.deviceStatus = status->deviceStatus;
    if (status->communicationError) {
      // The device did not take the request; the rest of the reply means
      // nothing.
      result.communicationErrors = status->communicationErrors;
      result.stored.emplace_back("comm_status", std::int64_t{status->communicationErrors});
      result.error = "the device reported a communication error: " +
                     hart::describeCommunicationErrors(status->communicationErrors);
      return;
    }
    result.responseCode = status->responseCode;
    describeResponse(command, result);

    const refhost::RefTransaction& t = transactionOf(command, transaction);
    std::vector<Field> fields = t.reply ? layoutOf(host, *t.reply, "reply") : std::vector<Field>{};
    // A refused command did nothing: whatever data bytes come with the
    // refusal are not the device's values, so only the status is taken
    // (a device may also send the status bytes alone).
    if (refusal(result.responseCode, result.responseType)) fields.resize(statusFieldCount(fields).value_or(0));
    Values values;
    try {
      values = decodeFields(fields, reply.data);
    } catch (const CodecError& e) {
      throw CodecError(std::string("the reply does not fit the command's description: ") + e.what());
    }
    result.stored = std::move(values);
    result.ok = true;
    result.error.clear();
  } catch (const std::exception& e) {
    result.error = e.what();
  }
}

ExchangeResult exchange(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        hart::Transport& transport, const std::optional<Addressing>& addressing) {
  ExchangeResult result = exchange(host, command, transaction, transport, currentValues(host), addressing);
  store(host, result.stored);
  return result;
}

ExchangeResult exchange(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        hart::Transport& transport, const ValueSource& valueOf,
                        const std::optional<Addressing>& addressing) {
  ExchangeResult result;
  hart::Frame request;
  try {
    const Addressing line = addressing.value_or(Addressing{transport.pollingAddress(), transport.primaryMaster()});
    request = requestFrame(host, command, transaction, valueOf, line);
    result.request = hart::buildFrame(request);
  } catch (const std::exception& e) {
    result.error = std::string("cannot build the request: ") + e.what();
    return result;
  }
  try {
    result.reply = transport.exchange(result.request);
  } catch (const hart::NotSent& e) {
    result.error = e.what();
    return result;
  } catch (const std::exception& e) {
    result.error = std::string("the transport failed: ") + e.what();
    return result;
  }
  if (!result.reply) {
    result.error = "the device did not answer";
    return result;
  }
  readReply(host, command, transaction, request, *result.reply, result);
  return result;
}

host::Ptr<refhost::RefCommand> computeCommand(refhost::Host& host, const std::string& name) {
  if (!host.model() || !host.command(name)) return nullptr;
  auto command = std::make_shared<refhost::RefCommand>(host.recorder);
  host::Ptr<host::IDDCommand> obj = command;
  host.model()->ComputeCmdAttrs(host.kernel(), host.componentModel(), name, obj);
  return command;
}

host::Ptr<refhost::RefCommand> computeCommand(refhost::Host& host, std::int32_t number) {
  if (!host.model() || !host.commandList) return nullptr;
  // Look for the number quietly: computing the other commands must leave
  // neither calls in the record nor messages in the error log.
  std::string found;
  {
    refhost::Recorder::Pause pause(host.recorder);
    const std::size_t errors = host.errors.size();
    for (const auto& entry : host.commandList->entries) {
      auto command = computeCommand(host, entry.name);
      if (command && command->number == number) {
        found = entry.name;
        break;
      }
    }
    host.errors.resize(errors);
  }
  return found.empty() ? nullptr : computeCommand(host, found);
}

}  // namespace qvr::codec
