// The host's side of a HART exchange: a command object as the component
// computed it, a transaction number and the host's current values make the
// request; the reply's status bytes and data go back into the host's
// variables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codec/wire.hpp"
#include "hart/frame.hpp"
#include "hart/transport.hpp"
#include "host/types.hpp"

namespace qvr::refhost {
class Host;
class RefCommand;
class RefTransaction;
}  // namespace qvr::refhost

namespace qvr::codec {

// Where requests go. Command 0 goes in a short frame to the polling address;
// every other command in a long frame to the unique address made of the
// host's current manufacturer_id, device_type and device_id (command 0
// fills them). With all three still 0 that is the broadcast address.
struct Addressing {
  std::uint8_t pollingAddress = 0;
  bool primaryMaster = true;
};

struct ExchangeResult {
  // A well-formed reply was received and its values stored. The device may
  // still have refused the command: see responseCode and responseType.
  bool ok = false;
  hart::Bytes request;               // the request frame, empty when it could not be built
  std::optional<hart::Bytes> reply;  // the reply frame, none when the device did not answer
  std::uint8_t responseCode = 0;
  std::uint8_t deviceStatus = 0;
  bool communicationError = false;       // the first status byte had bit 7 set
  std::uint8_t communicationErrors = 0;  // its other bits
  // The response code as the command describes it, when it lists the code.
  std::optional<std::int32_t> responseType;
  std::string responseDescription;
  Values stored;      // values written into the host, in wire order
  std::string error;  // why ok is false

  // The device answered with a code the command lists as an error, or with
  // one it does not list at all: nothing was done, no data was taken.
  bool refused() const;
  // The device answered and did what was asked (a warning included).
  bool succeeded() const { return ok && !refused(); }
  // Why it did not succeed, in words (English): empty when it succeeded.
  std::string failure() const;
};

// The command's transaction with that number; throws CodecError.
const refhost::RefTransaction& transactionOf(const refhost::RefCommand& command, std::int32_t transaction);

// The request's data bytes from the host's current values, or from the
// values valueOf gives; throws CodecError.
hart::Bytes requestData(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction);
hart::Bytes requestData(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        const ValueSource& valueOf);

// The unique address from the host's current values (or valueOf's); throws
// CodecError.
hart::UniqueAddress uniqueAddressOf(const refhost::Host& host);
hart::UniqueAddress uniqueAddressOf(const ValueSource& valueOf);

// The request frame (short for command 0, long otherwise); throws CodecError.
hart::Frame requestFrame(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                         const Addressing& addressing = {});
hart::Frame requestFrame(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                         const ValueSource& valueOf, const Addressing& addressing = {});

// Checks a reply frame against the request it answers and stores the reply
// items' values in the host. Fills the status and stored parts of result
// and sets ok, or sets error; stores nothing unless the whole reply is
// understood. A communication error stores its bits in comm_status only.
void takeReply(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
               const hart::Frame& request, std::span<const std::uint8_t> replyFrame, ExchangeResult& result);
// The same without storing: the values are in result.stored only.
void readReply(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
               const hart::Frame& request, std::span<const std::uint8_t> replyFrame, ExchangeResult& result);

// Builds the request, exchanges it over the transport and takes the reply.
// Without an addressing, the transport's own (its polling address and
// master) is used.
// Never throws: a bad description, value or reply, or a transport that
// fails, ends in ok false and error saying what.
ExchangeResult exchange(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        hart::Transport& transport, const std::optional<Addressing>& addressing = std::nullopt);
// The same with the request built from valueOf (the unique address too) and
// nothing stored: the caller stores result.stored where its values live (a
// running method's context).
ExchangeResult exchange(refhost::Host& host, const refhost::RefCommand& command, std::int32_t transaction,
                        hart::Transport& transport, const ValueSource& valueOf,
                        const std::optional<Addressing>& addressing = std::nullopt);

// ComputeCmdAttrs on a fresh command object, by name or by command number
// (the first declared command with that number). Needs a host whose data
// model was attached by initAll; returns null for an unknown command.
host::Ptr<refhost::RefCommand> computeCommand(refhost::Host& host, const std::string& name);
host::Ptr<refhost::RefCommand> computeCommand(refhost::Host& host, std::int32_t number);

}  // namespace qvr::codec
