// How a method run is shown: the record of the reference host as JSON, with
// the access codes masked unless they are to be shown.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "refhost/host.hpp"
#include "refhost/recorder.hpp"

namespace qvr::session {

// What a masked value shows instead of the value.
inline constexpr const char* kMasked = "***";

// Variables that hold an access code of the device: the device's code, its
// copies for the download hooks and the code stored in a data set.
bool isAccessCode(const std::string& variable);

// A value as JSON: a number, a text, or null for a value never set.
nlohmann::json valueJson(const host::Value& value);
// The same, masked when it is an access code and codes are not shown.
nlohmann::json shownValue(const std::string& variable, const host::Value& value, bool showCodes);
// {name: value, ...} with masking.
nlohmann::json valuesJson(const refhost::Values& values, bool showCodes);

// A frame in hex, upper case; the bytes of access-code fields and the
// checksum (which would give them away) as "**" unless codes are shown.
std::string frameHex(const std::vector<std::uint8_t>& frame, const std::vector<refhost::FrameField>& fields,
                     bool showCodes);

// One exchange's outcome: result, transaction, request and reply, response
// code or communication status, device status, values, error.
nlohmann::json outcomeJson(const refhost::ExchangeOutcome& outcome, bool showCodes);

// The first exchange of a run's report (as runMethod prints it) that did
// not succeed: not answered, a communication error the device reported, or
// a response code of an error type (or one the command does not list);
// empty when every exchange succeeded. An exchange the person cancelled
// was never sent and is no failure. In words, for people.
std::string failedExchange(const nlohmann::json& run);

// Every event of the record, in order, one object each ("step": "start",
// "assign", "save", "exchange", "prompt", "response status").
nlohmann::json stepsJson(const std::vector<refhost::MethodEvent>& events, bool showCodes);

// The recorded host calls, with an access code's value masked where a call
// names the variable first.
nlohmann::json traceJson(const std::vector<refhost::Call>& calls, bool showCodes);

// The variables whose values differ between two sets of current values
// (a variable never set holds 0): {name: {"before", "after"}}.
nlohmann::json changedJson(const std::map<std::string, host::Value>& before,
                           const std::map<std::string, host::Value>& after, bool showCodes);

}  // namespace qvr::session
