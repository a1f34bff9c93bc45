// The line between master and slave as the serving side models it, for
// tests and demonstrations:
//
//   --line 1200          every byte takes the time it takes on a 1200-baud
//                        line (11 bits a character), both ways: a request
//                        counts as received when its last byte would have
//                        arrived, a reply goes out at line speed
//
// and the line's faults, written like the simulator's (several joined by
// commas):
//
//   line-noise:RATE      each byte, both ways, has one bit flipped with
//                        probability RATE (0..1)
//   burst                a burst frame goes out before every reply
//   echo                 the line hands the master back what it sent
//   slow:MS              the reply starts MS milliseconds late
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "serial/options.hpp"

namespace qvr::serial {

struct LineModel {
  bool paced = false;  // real time at 1200 baud
  double noiseRate = 0;
  bool burst = false;
  bool echo = false;
  std::chrono::milliseconds slow{0};
  std::uint32_t noiseSeed = 1;

  // How long the slave takes from the end of a request to the start of its
  // reply on a paced line (one character); nothing on an unpaced one.
  std::chrono::microseconds turnaround() const { return paced ? kCharacterTime : std::chrono::microseconds(0); }
};

// "1200" (the only speed a HART FSK line has); throws std::invalid_argument.
void setLineSpeed(LineModel& line, std::string_view baud);
// One fault or a comma-separated list; throws std::invalid_argument naming
// the fault that is wrong.
void addLineFaults(LineModel& line, std::string_view faults);
// True when the text (one fault, without commas) names a line fault.
bool isLineFault(std::string_view fault);

}  // namespace qvr::serial
