// Faults the simulator can be told to show, for trying a host's error paths.
// Each fault is written as one short text (command line --fault FAULT, or
// from a test):
//
//   silent:CMD             no answer to command CMD
//   comm-error:CMD[=BITS]  answer CMD with a communication error (bit 7 and
//                          BITS in the first status byte; default 0x08,
//                          longitudinal parity), nothing executed
//   response:CMD=CODE      answer CMD with response code CODE (0..127); an
//                          error code leaves the command unexecuted, a
//                          warning the command lists lets it complete
//   status:CMD=BITS        set BITS in the device status of CMD's answers
//   refuse-manual-lin      refuse switching parLinearisation to 241
//                          (manual table entry)
//   clamp-range            store an out-of-range write at the nearest
//                          bound and answer "set to nearest possible value"
//                          where the command lists that code (otherwise
//                          such writes are refused as too high or too low)
//   fail-exchange:K        no answer to the K-th request received (from 1)
//
// CMD is a command number (0..255) or * for every command; numbers are
// decimal or 0x-prefixed hexadecimal. Several faults may be joined with
// commas.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvr::simulator {

class FaultTextError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct Fault {
  enum class Kind {
    Silent,
    CommunicationError,
    ResponseCode,
    StatusBits,
    RefuseManualLinearisation,
    ClampOutOfRange,
    FailExchange,
  };
  Kind kind = Kind::Silent;
  std::optional<std::uint8_t> command;  // nothing: every command
  unsigned value = 0;                   // error bits, response code, status bits or exchange number

  bool appliesTo(std::uint8_t cmd) const { return !command || *command == cmd; }
  bool operator==(const Fault&) const = default;
};

// One fault as written; throws FaultTextError naming what is wrong.
Fault parseFault(std::string_view written);
// A comma-separated list of faults.
std::vector<Fault> parseFaults(std::string_view written);
// The text that parses back to the fault.
std::string faultText(const Fault& fault);

}  // namespace qvr::simulator
