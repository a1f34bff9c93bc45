// The device's side of the 26 commands: what each one reads, writes or does
// in the store, and the response code it answers with. Reads and writes
// follow the command's data items as the device table lays them out; the
// commands that do more than move values have their own procedure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hart/transport.hpp"
#include "simulator/store.hpp"

namespace qvr::simulator {

// Behaviours chosen from outside (fault injection).
struct Behaviour {
  bool refuseManualLinearisation = false;
  bool clampOutOfRange = false;
};

// What a command comes to before it becomes the response code of the
// command's own list.
enum class Outcome {
  Done,
  TooFewBytes,
  AccessRestricted,  // the access code does not unlock the value, or it is read-only
  WriteProtected,    // overspill protection (WHG) mode locks the value
  TooHigh,
  TooLow,
  InvalidSelection,  // not an entry of the enumeration, or refused by the device
  InvalidValue,      // the value's type cannot carry it (a date that is no calendar date)
  UnknownIndex,
  MultidropMode,
  SetToNearest,  // out of range, stored at the nearest bound
  DeviceError,   // the device cannot do what was asked (a stored value it cannot send)
};

// The response code a command's list offers for an outcome.
std::uint8_t responseCodeFor(const CommandLayout& command, Outcome outcome);

// Response code for a command the device does not implement.
inline constexpr std::uint8_t kCommandNotImplemented = 64;

struct CommandReply {
  std::uint8_t code = 0;
  hart::Bytes payload;   // after the two status bytes; empty for an error
  bool restart = false;  // restart once the reply is out
};

// Whether command 11's request data name the device (its tag); nothing
// when the data are too short.
std::optional<bool> identifiesByTag(const Store& store, const DeviceTable& deviceTable,
                                    std::span<const std::uint8_t> data);

// Runs one command addressed to the device. Nothing when the device must
// not answer (command 11 with another tag). A command that cannot be
// answered as laid out (a stored value its type cannot carry) changes
// nothing and answers the device-specific error: the device never stops
// answering.
std::optional<CommandReply> execute(Store& store, const DeviceTable& deviceTable, const Behaviour& behaviour,
                                    std::uint8_t command, std::span<const std::uint8_t> data);

}  // namespace qvr::simulator
