// A fuzz script: bytes read as a sequence of host requests to the
// component over a fresh reference host. Every request either completes or
// ends in a clean host failure (host::HostError); anything else, and any
// object left half-written by a request that completed, is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qvr::fuzz {

struct Tally {
  std::size_t calls = 0;         // component calls made
  std::size_t complete = 0;      // returned normally
  std::size_t hostFailures = 0;  // ended in host::HostError
  std::size_t methodRuns = 0;    // methods run against the simulator
  std::size_t methodErrors = 0;  // of those, ended in a reported error
  std::map<std::string, std::size_t> byRequest;
  // Anything that is not an allowed outcome, in words.
  std::vector<std::string> findings;

  void add(const Tally& other);
};

// Runs one script on a fresh host and component; returns what happened.
Tally runScript(std::span<const std::uint8_t> script);

}  // namespace qvr::fuzz
