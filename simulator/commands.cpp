#include "simulator/commands.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "hart/encoding.hpp"
#include "simulator/process.hpp"

namespace qvr::simulator {
namespace {

constexpr std::int64_t kOverspillProtection = 1;  // parOperationMode
constexpr std::int64_t kManualTableEntry = 241;   // parLinearisation
constexpr std::size_t kIndexBytes = 2;            // variable_array_index, Lin2index: integer(2)
constexpr int kIdentifyByTag = 11;
constexpr std::uint8_t kDeviceSpecificError = 6;

// Response codes each outcome may take, in order of preference; the first
// one the command lists is sent.
struct OutcomeCodes {
  Outcome outcome;
  std::array<int, 3> codes;  // -1: none
};
constexpr OutcomeCodes kOutcomeCodes[] = {
    {Outcome::Done, {0, -1, -1}},
    {Outcome::TooFewBytes, {5, -1, -1}},
    {Outcome::AccessRestricted, {16, 7, -1}},
    {Outcome::WriteProtected, {7, 16, -1}},
    {Outcome::TooHigh, {3, 2, -1}},
    {Outcome::TooLow, {4, 2, -1}},
    {Outcome::InvalidSelection, {9, 2, 3}},
    // 9 is the invalid date code of the tag-and-date write where a command
    // lists it; the device-specific error is the last word of the others.
    {Outcome::InvalidValue, {9, 2, 6}},
    {Outcome::UnknownIndex, {2, -1, -1}},
    {Outcome::MultidropMode, {11, -1, -1}},
    {Outcome::SetToNearest, {8, -1, -1}},
    {Outcome::DeviceError, {6, -1, -1}},
};

const OutcomeCodes& codesOf(Outcome outcome) {
  for (const auto& row : kOutcomeCodes)
    if (row.outcome == outcome) return row;
  throw std::logic_error("an outcome without codes");
}

bool offers(const CommandLayout& command, Outcome outcome) {
  const auto& codes = codesOf(outcome).codes;
  return std::any_of(codes.begin(), codes.end(), [&](int code) { return code >= 0 && command.lists(code); });
}

// One command being run.
struct Exec {
  Store& store;
  const DeviceTable& deviceTable;
  const Behaviour& behaviour;
  const CommandLayout& layout;

  CommandReply reply(Outcome outcome, hart::Bytes payload = {}) const {
    CommandReply r;
    r.code = responseCodeFor(layout, outcome);
    if (r.code == 0 || layout.isWarning(r.code)) r.payload = std::move(payload);
    return r;
  }
  bool inOverspillProtection() const { return store.integer("parOperationMode") == kOverspillProtection; }
};

const WireType& typeOf(const DeviceTable& deviceTable, const std::string& name) {
  const WireType* type = deviceTable.wireType(name);
  if (!type) throw std::logic_error("the device does not carry " + name);
  return *type;
}

// ---- data items ----

std::uint8_t maskShift(std::uint8_t mask) { return static_cast<std::uint8_t>(std::countr_zero(mask)); }

// Where the items stand in the data: an item with a mask shares one byte
// with the masked items next to it, as long as their masks do not overlap.
struct Placed {
  const DataItem* item;
  std::size_t offset;
  std::size_t bytes;  // 0 for a masked item
};
struct Placement {
  std::vector<Placed> items;
  std::size_t size = 0;
};
Placement place(const std::vector<DataItem>& items, const DeviceTable& deviceTable) {
  Placement out;
  std::optional<std::uint8_t> sharedMask;  // masks used in the open shared byte
  for (const auto& item : items) {
    if (item.mask != 0) {
      if (!sharedMask || (*sharedMask & item.mask) != 0) {
        sharedMask = 0;
        ++out.size;
      }
      *sharedMask |= item.mask;
      out.items.push_back({&item, out.size - 1, 0});
      continue;
    }
    sharedMask.reset();
    const std::size_t bytes = item.constant           ? 1
                              : item.variable.empty() ? 0
                                                      : typeOf(deviceTable, item.variable).bytes();
    out.items.push_back({&item, out.size, bytes});
    out.size += bytes;
  }
  return out;
}

hart::Bytes encodeItems(const std::vector<DataItem>& items, const Store& store, const DeviceTable& deviceTable) {
  const Placement placement = place(items, deviceTable);
  hart::Bytes out(placement.size, 0);
  for (const auto& p : placement.items) {
    if (p.item->constant) {
      out[p.offset] = *p.item->constant;
    } else if (p.item->mask != 0) {
      const auto value = static_cast<std::uint8_t>(store.integer(p.item->variable));
      out[p.offset] |= static_cast<std::uint8_t>((value << maskShift(p.item->mask)) & p.item->mask);
    } else if (!p.item->variable.empty()) {
      hart::Bytes bytes;
      encodeValue(bytes, typeOf(deviceTable, p.item->variable), store.value(p.item->variable));
      std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
  }
  return out;
}

// The variables a request carries with their values; nothing when the data
// is shorter than the items.
std::optional<std::vector<std::pair<std::string, host::Value>>> decodeItems(const std::vector<DataItem>& items,
                                                                            std::span<const std::uint8_t> data,
                                                                            const DeviceTable& deviceTable) {
  const Placement placement = place(items, deviceTable);
  if (data.size() < placement.size) return std::nullopt;
  std::vector<std::pair<std::string, host::Value>> out;
  for (const auto& p : placement.items) {
    if (p.item->constant || p.item->variable.empty()) continue;
    if (p.item->mask != 0) {
      out.emplace_back(p.item->variable, std::int64_t{(data[p.offset] & p.item->mask) >> maskShift(p.item->mask)});
    } else {
      out.emplace_back(p.item->variable,
                       decodeValue(typeOf(deviceTable, p.item->variable), data.subspan(p.offset, p.bytes)));
    }
  }
  return out;
}

// ---- the device's write rules ----

bool isNumberBeyond(const WireType& type, double value, double bound, bool above) {
  if (type.isFloat()) {
    const float v = static_cast<float>(value), b = static_cast<float>(bound);
    return above ? v > b : v < b;
  }
  return above ? value > bound : value < bound;
}

// Whether the device takes the value for the variable now; a value out of
// range may be moved to the nearest bound.
Outcome checkWrite(const Exec& x, const std::string& name, host::Value& value) {
  // Overspill protection locks a setting whichever of its two names the
  // write uses; the access code is each variable's own rule.
  const auto twin = twinOf(name);
  if (x.inOverspillProtection() && (x.deviceTable.whgLocked(name) || (twin && x.deviceTable.whgLocked(*twin))))
    return Outcome::WriteProtected;
  const WriteRules rules = x.deviceTable.rules(name, x.store.state());
  if (!rules.writable) return Outcome::AccessRestricted;
  const WireType& type = typeOf(x.deviceTable, name);
  // The device keeps only what it can send back: the request's bytes may
  // hold what the type cannot (day and month 0), and a value stored so
  // would fail every later read of it.
  try {
    value = normalised(type, value);
  } catch (const hart::EncodingError&) {
    return Outcome::InvalidValue;
  }
  const auto number = numberOf(value);
  if (!number) return Outcome::Done;  // texts and dates carry no bounds
  if (std::isnan(*number)) return Outcome::InvalidSelection;
  if (rules.enumerated &&
      std::find(rules.entries.begin(), rules.entries.end(), static_cast<std::int64_t>(*number)) == rules.entries.end())
    return Outcome::InvalidSelection;
  if (name == "parLinearisation" && *number == kManualTableEntry && x.behaviour.refuseManualLinearisation)
    return Outcome::InvalidSelection;
  std::optional<double> min = rules.min, max = rules.max;
  // A universal variable without bounds of its own takes those of its twin.
  if (!min && !max && twin && x.deviceTable.wireType(*twin)) {
    const WriteRules twinRules = x.deviceTable.rules(*twin, x.store.state());
    min = twinRules.min;
    max = twinRules.max;
  }
  const bool clamp = x.behaviour.clampOutOfRange && offers(x.layout, Outcome::SetToNearest);
  if (max && isNumberBeyond(type, *number, *max, true)) {
    if (!clamp) return Outcome::TooHigh;
    value = normalised(type, type.isFloat() ? host::Value{*max} : host::Value{std::int64_t(*max)});
    return Outcome::SetToNearest;
  }
  if (min && isNumberBeyond(type, *number, *min, false)) {
    if (!clamp) return Outcome::TooLow;
    value = normalised(type, type.isFloat() ? host::Value{*min} : host::Value{std::int64_t(std::ceil(*min))});
    return Outcome::SetToNearest;
  }
  return Outcome::Done;
}

bool refused(Outcome outcome) { return outcome != Outcome::Done && outcome != Outcome::SetToNearest; }

// Checks every value, then stores them all or none.
Outcome writeAll(Exec& x, std::vector<std::pair<std::string, host::Value>>& writes) {
  Outcome result = Outcome::Done;
  for (auto& [name, value] : writes) {
    const Outcome outcome = checkWrite(x, name, value);
    if (refused(outcome)) return outcome;
    if (outcome != Outcome::Done) result = outcome;
  }
  for (const auto& [name, value] : writes) applyWrite(x.store, x.deviceTable, name, value);
  x.store.configurationChanged = true;
  return result;
}

// ---- command procedures ----

CommandReply readItems(Exec& x, std::span<const std::uint8_t>) {
  return x.reply(Outcome::Done, encodeItems(x.layout.first().reply, x.store, x.deviceTable));
}

CommandReply writeItems(Exec& x, std::span<const std::uint8_t> data) {
  auto writes = decodeItems(x.layout.first().request, data, x.deviceTable);
  if (!writes) return x.reply(Outcome::TooFewBytes);
  const Outcome outcome = writeAll(x, *writes);
  if (refused(outcome)) return x.reply(outcome);
  return x.reply(outcome, encodeItems(x.layout.first().reply, x.store, x.deviceTable));
}

// 11: answers only when the tag is the device's own.
std::optional<CommandReply> identifyByTag(Exec& x, std::span<const std::uint8_t> data) {
  const auto own = identifiesByTag(x.store, x.deviceTable, data);
  if (!own) return x.reply(Outcome::TooFewBytes);
  if (!*own) return std::nullopt;
  return readItems(x, data);
}

// 38
CommandReply resetConfigurationChanged(Exec& x, std::span<const std::uint8_t>) {
  x.store.configurationChanged = false;
  return x.reply(Outcome::Done);
}

// 40: a current fixes the loop current, 0 releases it. The fixed current is
// the parameter parFixedCurrentValue: its access and bounds apply.
CommandReply fixedCurrentMode(Exec& x, std::span<const std::uint8_t> data) {
  const auto request = decodeItems(x.layout.first().request, data, x.deviceTable);
  if (!request || request->size() != 1) return x.reply(Outcome::TooFewBytes);
  if (x.store.integer("polling_address") != 0) return x.reply(Outcome::MultidropMode);
  host::Value current = request->front().second;
  if (numberOf(current).value_or(0) == 0) {
    x.store.fixedCurrent.reset();
  } else {
    const Outcome outcome = checkWrite(x, "parFixedCurrentValue", current);
    if (refused(outcome)) return x.reply(outcome);
    x.store.fixedCurrent = numberOf(current);
  }
  refresh(x.store, x.deviceTable);
  return x.reply(Outcome::Done, encodeItems(x.layout.first().reply, x.store, x.deviceTable));
}

// 42: the device answers, then restarts.
CommandReply masterReset(Exec& x, std::span<const std::uint8_t>) {
  CommandReply r = x.reply(Outcome::Done);
  r.restart = true;
  return r;
}

// 142: one byte of index into the display format table.
CommandReply displayFormat(Exec& x, std::span<const std::uint8_t> data) {
  if (data.empty()) return x.reply(Outcome::TooFewBytes);
  const auto element = x.deviceTable.formatTable().find(data[0]);
  if (element == x.deviceTable.formatTable().end()) return x.reply(Outcome::UnknownIndex);
  hart::Bytes payload{data[0]};
  encodeValue(payload, typeOf(x.deviceTable, element->second), x.store.value(element->second));
  return x.reply(Outcome::Done, std::move(payload));
}

// 174 and 175 address a device parameter or a table line by a two-byte
// index; the fixed-index forms are the indices 46 and 0.
std::optional<std::int64_t> indexOf(std::span<const std::uint8_t> data) {
  if (data.size() < kIndexBytes) return std::nullopt;
  return hart::decodeSigned(data.first(kIndexBytes));
}

hart::Bytes encodeVariables(const Exec& x, const std::vector<const std::string*>& names) {
  hart::Bytes out;
  for (const auto* name : names) encodeValue(out, typeOf(x.deviceTable, *name), x.store.value(*name));
  return out;
}

CommandReply readIndexed(Exec& x, std::span<const std::uint8_t> data) {
  const auto index = indexOf(data);
  if (!index) return x.reply(Outcome::TooFewBytes);
  const auto& lines = x.deviceTable.tableLines();
  if (const auto line = lines.find(static_cast<int>(*index)); line != lines.end())
    return x.reply(Outcome::Done, encodeVariables(x, {&line->second.level, &line->second.volume}));
  const auto& parameters = x.deviceTable.parameters();
  if (const auto p = parameters.find(static_cast<int>(*index)); p != parameters.end())
    return x.reply(Outcome::Done, encodeVariables(x, {&p->second}));
  return x.reply(Outcome::UnknownIndex);
}

CommandReply writeIndexed(Exec& x, std::span<const std::uint8_t> data) {
  const auto index = indexOf(data);
  if (!index) return x.reply(Outcome::TooFewBytes);
  const auto values = data.subspan(kIndexBytes);
  std::vector<const std::string*> names;
  const auto& lines = x.deviceTable.tableLines();
  const auto& parameters = x.deviceTable.parameters();
  const auto line = lines.find(static_cast<int>(*index));
  if (line != lines.end()) {
    names = {&line->second.level, &line->second.volume};
  } else if (const auto p = parameters.find(static_cast<int>(*index)); p != parameters.end()) {
    names = {&p->second};
  } else {
    return x.reply(Outcome::UnknownIndex);
  }
  std::vector<std::pair<std::string, host::Value>> writes;
  std::size_t offset = 0;
  for (const auto* name : names) {
    const WireType& type = typeOf(x.deviceTable, *name);
    if (values.size() < offset + type.bytes()) return x.reply(Outcome::TooFewBytes);
    writes.emplace_back(*name, decodeValue(type, values.subspan(offset, type.bytes())));
    offset += type.bytes();
  }
  // The table takes lines only while manual table entry is on.
  if (line != lines.end()) {
    if (x.inOverspillProtection() && x.deviceTable.whgLocked("parLinearisation"))
      return x.reply(Outcome::WriteProtected);
    if (x.store.integer("parLinearisation") != kManualTableEntry) return x.reply(Outcome::AccessRestricted);
  }
  const Outcome outcome = writeAll(x, writes);
  if (refused(outcome)) return x.reply(outcome);
  return x.reply(outcome, encodeVariables(x, names));
}

using Procedure = std::optional<CommandReply> (*)(Exec&, std::span<const std::uint8_t>);
template <CommandReply (*F)(Exec&, std::span<const std::uint8_t>)>
std::optional<CommandReply> always(Exec& x, std::span<const std::uint8_t> data) {
  return F(x, data);
}

// Commands that do more than read or write their data items.
struct OwnProcedure {
  int command;
  Procedure procedure;
};
constexpr OwnProcedure kOwnProcedures[] = {
    {11, identifyByTag},
    {38, always<resetConfigurationChanged>},
    {40, always<fixedCurrentMode>},
    {42, always<masterReset>},
    {142, always<displayFormat>},
    {174, always<readIndexed>},
    {175, always<writeIndexed>},
};

}  // namespace

std::optional<bool> identifiesByTag(const Store& store, const DeviceTable& deviceTable,
                                    std::span<const std::uint8_t> data) {
  const CommandLayout* layout = deviceTable.command(kIdentifyByTag);
  if (!layout) return false;
  const auto request = decodeItems(layout->first().request, data, deviceTable);
  if (!request) return std::nullopt;
  return std::all_of(request->begin(), request->end(),
                     [&](const auto& item) { return item.second == store.value(item.first); });
}

std::uint8_t responseCodeFor(const CommandLayout& command, Outcome outcome) {
  for (int code : codesOf(outcome).codes)
    if (code >= 0 && command.lists(code)) return static_cast<std::uint8_t>(code);
  // Reached only by a command that lists no code for an outcome (the
  // device-specific error, for the index commands): that error, listed or
  // not, is the honest answer.
  return kDeviceSpecificError;
}

std::optional<CommandReply> execute(Store& store, const DeviceTable& deviceTable, const Behaviour& behaviour,
                                    std::uint8_t command, std::span<const std::uint8_t> data) {
  const CommandLayout* layout = deviceTable.command(command);
  if (!layout) return CommandReply{kCommandNotImplemented, {}, false};
  Exec x{store, deviceTable, behaviour, *layout};
  // A read changes nothing; anything else may have stored a part.
  std::optional<Store> before;
  if (layout->operation != Operation::Read) before = store;
  try {
    for (const auto& own : kOwnProcedures)
      if (own.command == command) return own.procedure(x, data);
    if (layout->operation == Operation::Write) return writeItems(x, data);
    return readItems(x, data);
  } catch (const hart::EncodingError&) {
    if (before) store = std::move(*before);
    return x.reply(Outcome::DeviceError);
  }
}

}  // namespace qvr::simulator
