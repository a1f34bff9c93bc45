// Running one device method as the host does, and what `qvrdd run` prints
// about it. Portable: nothing here depends on the platform, so any host
// program (the COM test host too) prints the same bytes for the same run.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/component.hpp"
#include "refhost/host.hpp"

namespace qvr::session {

struct RunOptions {
  // Answers to the prompts in order ("ok" after the last).
  std::vector<refhost::Answer> answers;
  // The exchange or prompt with this number (from 1) ends in abort.
  std::optional<int> abortAt;
  // Access codes in clear instead of masked.
  bool showCodes = false;
  // Add every host call made during the run ("trace").
  bool trace = false;
};

// "ok" or "abort"; throws std::invalid_argument otherwise.
refhost::Answer parseAnswer(const std::string& text);

// Runs the method through model.ExecuteMethodBody (InAbort false, Obj the
// declared method object) on a host whose Init operations were done with
// that model, exchanging with the device attached to the host (if any).
// Returns:
//   {"method", "aborted", "steps": [...], "abortMethods": [...],
//    "changed": {name: {"before", "after"}}, "error"?, "trace"?}
// "aborted" is true when the method's own execution ended in abort;
// "error" holds the message of a host failure that ended the run. Throws
// std::invalid_argument for a name that is not a declared method.
nlohmann::json runMethod(refhost::Host& host, host::IDDDataModel& model, const std::string& method,
                         const RunOptions& options = {});

// Whether the record's first execution (the method the host started)
// ended in abort.
bool endedInAbort(const std::vector<refhost::MethodEvent>& events);

}  // namespace qvr::session
