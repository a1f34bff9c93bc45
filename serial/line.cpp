#include "serial/line.hpp"

#include <charconv>
#include <stdexcept>
#include <string>

namespace qvr::serial {

namespace {

std::string_view nameOf(std::string_view fault) { return fault.substr(0, fault.find(':')); }

void addOne(LineModel& line, std::string_view fault) {
  const auto colon = fault.find(':');
  const std::string_view name = fault.substr(0, colon);
  const std::string_view value = colon == std::string_view::npos ? std::string_view() : fault.substr(colon + 1);
  const bool hasValue = colon != std::string_view::npos;
  if (name == "burst" || name == "echo") {
    if (hasValue) throw std::invalid_argument("line fault '" + std::string(fault) + "' takes no value");
    (name == "burst" ? line.burst : line.echo) = true;
    return;
  }
  if (name == "line-noise") {
    double rate = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rate);
    if (!hasValue || ec != std::errc() || end != value.data() + value.size() || !(rate >= 0 && rate <= 1))
      throw std::invalid_argument("line fault '" + std::string(fault) + "': expected line-noise:RATE, RATE 0..1");
    line.noiseRate = rate;
    return;
  }
  if (name == "slow") {
    long ms = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (!hasValue || ec != std::errc() || end != value.data() + value.size() || ms < 0 || ms > 60'000)
      throw std::invalid_argument("line fault '" + std::string(fault) + "': expected slow:MS, MS 0..60000");
    line.slow = std::chrono::milliseconds(ms);
    return;
  }
  throw std::invalid_argument("unknown line fault '" + std::string(fault) +
                              "' (known: line-noise:RATE, burst, echo, slow:MS)");
}

}  // namespace

void setLineSpeed(LineModel& line, std::string_view baud) {
  if (baud != "1200")
    throw std::invalid_argument("--line " + std::string(baud) + ": a HART line runs at 1200 baud (--line 1200)");
  line.paced = true;
}

bool isLineFault(std::string_view fault) {
  const std::string_view name = nameOf(fault);
  return name == "line-noise" || name == "burst" || name == "echo" || name == "slow";
}

void addLineFaults(LineModel& line, std::string_view faults) {
  while (!faults.empty()) {
    const auto comma = faults.find(',');
    const std::string_view one = faults.substr(0, comma);
    faults = comma == std::string_view::npos ? std::string_view() : faults.substr(comma + 1);
    if (one.empty()) throw std::invalid_argument("empty line fault in the list");
    addOne(line, one);
  }
}

}  // namespace qvr::serial
