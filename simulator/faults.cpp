#include "simulator/faults.hpp"

#include <charconv>

namespace qvr::simulator {
namespace {

constexpr unsigned kDefaultCommunicationError = 0x08;  // longitudinal parity

struct KindName {
  Fault::Kind kind;
  std::string_view name;
  bool takesCommand;
  bool needsValue;  // after '='
};
constexpr KindName kKinds[] = {
    {Fault::Kind::Silent, "silent", true, false},
    {Fault::Kind::CommunicationError, "comm-error", true, false},
    {Fault::Kind::ResponseCode, "response", true, true},
    {Fault::Kind::StatusBits, "status", true, true},
    {Fault::Kind::RefuseManualLinearisation, "refuse-manual-lin", false, false},
    {Fault::Kind::ClampOutOfRange, "clamp-range", false, false},
    {Fault::Kind::FailExchange, "fail-exchange", false, false},
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

unsigned number(std::string_view text, unsigned max, std::string_view written, std::string_view what) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max)
    throw FaultTextError("fault '" + std::string(written) + "': " + std::string(what) + " must be a number from 0 to " +
                         std::to_string(max));
  return value;
}

}  // namespace

Fault parseFault(std::string_view written) {
  const std::string_view text = trimmed(written);
  const auto colon = text.find(':');
  const std::string_view head = text.substr(0, colon);
  const KindName* kind = nullptr;
  for (const auto& k : kKinds)
    if (k.name == head) kind = &k;
  if (!kind)
    throw FaultTextError("fault '" + std::string(written) +
                         "': unknown kind; expected silent, comm-error, response, status, refuse-manual-lin, "
                         "clamp-range or fail-exchange");
  Fault fault;
  fault.kind = kind->kind;
  if (!kind->takesCommand && fault.kind != Fault::Kind::FailExchange) {
    if (colon != std::string_view::npos)
      throw FaultTextError("fault '" + std::string(written) + "': " + std::string(kind->name) + " takes no argument");
    return fault;
  }
  if (colon == std::string_view::npos)
    throw FaultTextError("fault '" + std::string(written) + "': expected " + std::string(kind->name) + ":" +
                         (kind->takesCommand ? "CMD" : "K"));
  const std::string_view rest = text.substr(colon + 1);
  if (fault.kind == Fault::Kind::FailExchange) {
    fault.value = number(rest, 0xFFFFFFFFu, written, "the exchange number");
    if (fault.value == 0) throw FaultTextError("fault '" + std::string(written) + "': exchanges count from 1");
    return fault;
  }
  const auto equals = rest.find('=');
  const std::string_view command = rest.substr(0, equals);
  if (command != "*") fault.command = static_cast<std::uint8_t>(number(command, 255, written, "the command"));
  if (equals == std::string_view::npos) {
    if (kind->needsValue)
      throw FaultTextError("fault '" + std::string(written) + "': expected " + std::string(kind->name) +
                           ":CMD=" + (fault.kind == Fault::Kind::ResponseCode ? "CODE" : "BITS"));
    if (fault.kind == Fault::Kind::CommunicationError) fault.value = kDefaultCommunicationError;
    return fault;
  }
  if (fault.kind == Fault::Kind::Silent)
    throw FaultTextError("fault '" + std::string(written) + "': silent takes no value");
  const std::string_view value = rest.substr(equals + 1);
  switch (fault.kind) {
    case Fault::Kind::CommunicationError:
      fault.value = number(value, 0x7F, written, "the communication error bits");
      if (fault.value == 0) throw FaultTextError("fault '" + std::string(written) + "': name at least one error bit");
      break;
    case Fault::Kind::ResponseCode:
      fault.value = number(value, 127, written, "the response code");
      break;
    default:
      fault.value = number(value, 255, written, "the status bits");
      if (fault.value == 0) throw FaultTextError("fault '" + std::string(written) + "': name at least one status bit");
      break;
  }
  return fault;
}

std::vector<Fault> parseFaults(std::string_view written) {
  std::vector<Fault> faults;
  while (true) {
    const auto comma = written.find(',');
    faults.push_back(parseFault(written.substr(0, comma)));
    if (comma == std::string_view::npos) return faults;
    written.remove_prefix(comma + 1);
  }
}

std::string faultText(const Fault& fault) {
  std::string out;
  for (const auto& k : kKinds)
    if (k.kind == fault.kind) out = k.name;
  switch (fault.kind) {
    case Fault::Kind::RefuseManualLinearisation:
    case Fault::Kind::ClampOutOfRange:
      return out;
    case Fault::Kind::FailExchange:
      return out + ":" + std::to_string(fault.value);
    default:
      break;
  }
  // Appended piece by piece: "x" + a temporary string makes GCC 12 warn
  // falsely (-Wrestrict) in optimised builds.
  out += ':';
  out += fault.command ? std::to_string(*fault.command) : std::string("*");
  if (fault.kind != Fault::Kind::Silent) {
    out += '=';
    out += std::to_string(fault.value);
  }
  return out;
}

}  // namespace qvr::simulator
