// A device attached to the host's method runs: each exchange a method makes
// is computed by the component, built by the codec from the running
// execution's view of the values, and sent over the transport.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codec/client.hpp"
#include "hart/transport.hpp"
#include "refhost/host.hpp"

namespace qvr::session {

// Command 0 to polling address 0, as a host starts: the reply gives the
// unique address of the long frames that follow. The host's values take
// the reply.
codec::ExchangeResult identify(refhost::Host& host, hart::Transport& transport);

// The host's exchanges go to this transport from now on; the transport must
// outlive the attachment (detach, or the host's end).
void attach(refhost::Host& host, hart::Transport& transport);
// No device: every exchange of a method finds none.
void detach(refhost::Host& host);

// One exchange as an attached host makes it: the command by number, the
// transaction (none: transaction 1 where the command has several, else its
// only one), the request from `view`. Stores nothing.
refhost::ExchangeOutcome exchangeWith(refhost::Host& host, hart::Transport& transport, std::int32_t command,
                                      std::optional<std::int32_t> transaction, const refhost::ValueSource& view);

// Where the variables of a transaction's request (or reply) sit in a frame
// of that transaction; empty when the description has no layout for it.
std::vector<refhost::FrameField> frameFields(refhost::Host& host, const refhost::RefCommand& command,
                                             std::int32_t transaction, const std::vector<std::uint8_t>& frame,
                                             bool request);

}  // namespace qvr::session
