// What qvrdd shows of a host's exchanges with the device: identifying it,
// sending one command, reading and writing a variable through the command
// that carries it.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "hart/transport.hpp"
#include "refhost/host.hpp"
#include "session/device.hpp"

namespace qvr::tool {

// The device and its options are the session's (the simulator in process,
// HART-IP or none).
using DeviceOptions = session::DeviceOptions;
using Device = session::Device;

// Sends command 0 to the line's polling address so that the host knows the
// device's unique address, and checks the device against what the
// component describes; the exchange as `send` shows it, with "described"
// (and "reason" and "device" when it is another kind of device).
nlohmann::json identify(refhost::Host& host, session::Device& device);

// Computes the command (by name or number), sends the transaction and
// stores the reply: request and reply in hex, the response code with its
// type and its text in `lang`, the device status bits by name, the values
// stored.
nlohmann::json send(refhost::Host& host, hart::Transport& transport, const std::string& command,
                    std::int32_t transaction, const std::string& lang = "en");

// Reads or writes one variable as a host does: a device parameter through
// its index in variable_array_val with command 174 or 175 transaction 1, a
// standard variable through the first read (write) command that carries it.
// First the device variables the variable's rules depend on are read (once:
// `tried` keeps what need not be tried again). A write is checked against
// what the variable can take now (handling, kind, range, enumeration) and
// not sent when it cannot. "value" is the device's value afterwards, null
// when the device has not given it. Access codes (their values and their
// bytes in request and reply, with the checksum that would give them away)
// are masked unless shown.
nlohmann::json readVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                            bool showCodes, std::set<std::string>& tried);
nlohmann::json writeVariable(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                             const host::Value& value, bool showCodes, std::set<std::string>& tried);

// The write alone, for a host that has read the dependencies and checked
// the value itself (the page, whose checks also know the menu's
// read-only entries).
nlohmann::json writeChecked(refhost::Host& host, hart::Transport& transport, const std::string& variable,
                            const host::Value& value, bool showCodes);

// The JSON of read, write or send (one result or several) tells of an
// exchange that failed or was refused, or of a value that was not sent.
bool anyFailed(const nlohmann::json& results);

}  // namespace qvr::tool
