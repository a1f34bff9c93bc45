#include "serial/options.hpp"

#include <charconv>
#include <stdexcept>

namespace qvr::serial {

namespace {

long number(std::string_view name, std::string_view value, long low, long high) {
  long n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < low || n > high)
    throw std::invalid_argument("serial option " + std::string(name) + "=" + std::string(value) + ": expected " +
                                std::to_string(low) + ".." + std::to_string(high));
  return n;
}

[[noreturn]] void badValue(std::string_view name, std::string_view value, std::string_view expected) {
  throw std::invalid_argument("serial option " + std::string(name) + "=" + std::string(value) + ": expected " +
                              std::string(expected));
}

void apply(SerialOptions& o, std::string_view name, std::string_view value) {
  if (name == "address") {
    o.pollingAddress = static_cast<std::uint8_t>(number(name, value, 0, 63));
  } else if (name == "master") {
    if (value == "primary")
      o.primaryMaster = true;
    else if (value == "secondary")
      o.primaryMaster = false;
    else
      badValue(name, value, "primary or secondary");
  } else if (name == "preambles") {
    o.preambles = static_cast<unsigned>(number(name, value, kMinPreambles, kMaxPreambles));
  } else if (name == "rts") {
    if (value == "auto")
      o.rts = Rts::Auto;
    else if (value == "keyed")
      o.rts = Rts::Keyed;
    else if (value == "inverted")
      o.rts = Rts::Inverted;
    else
      badValue(name, value, "auto, keyed or inverted");
  } else if (name == "turnaround") {
    o.turnaround = std::chrono::milliseconds(number(name, value, 0, 1000));
  } else if (name == "timeout") {
    o.timeout = std::chrono::milliseconds(number(name, value, 1, 60'000));
  } else if (name == "retries") {
    o.retries = static_cast<int>(number(name, value, 0, 100));
  } else if (name == "echo") {
    if (value == "on")
      o.echo = true;
    else if (value == "off")
      o.echo = false;
    else
      badValue(name, value, "on or off");
  } else {
    throw std::invalid_argument("unknown serial option '" + std::string(name) +
                                "' (known: address, master, preambles, rts, turnaround, timeout, retries, echo)");
  }
}

}  // namespace

std::chrono::microseconds SerialOptions::replyTimeout() const {
  if (timeout) return *timeout;
  return characters(primaryMaster ? kPrimaryQuietCharacters : kSecondaryQuietCharacters);
}

bool isSerialDevice(std::string_view device) { return device.starts_with(kSerialPrefix); }

SerialOptions parseSerialDevice(std::string_view device) {
  if (!isSerialDevice(device))
    throw std::invalid_argument("not a serial line: '" + std::string(device) + "' (expected serial:PATH[?options])");
  device.remove_prefix(kSerialPrefix.size());
  SerialOptions o;
  const auto query = device.find('?');
  o.path = std::string(device.substr(0, query));
  if (o.path.empty())
    throw std::invalid_argument("serial line without a port: expected serial:PATH, e.g. serial:/dev/ttyUSB0");
  if (query == std::string_view::npos) return o;
  std::string_view rest = device.substr(query + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (item.empty()) continue;
    const auto eq = item.find('=');
    if (eq == std::string_view::npos)
      throw std::invalid_argument("serial option '" + std::string(item) + "' has no value (expected NAME=VALUE)");
    apply(o, item.substr(0, eq), item.substr(eq + 1));
  }
  return o;
}

}  // namespace qvr::serial
