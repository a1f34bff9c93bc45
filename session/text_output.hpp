// What `qvrdd VERB --format text` prints: the JSON of identity, var, read,
// write, run, upload and scan as a person reads it — aligned tables,
// labels in the chosen language, values in their display format with
// units, "not read" for a value the device never gave, the outcome of each
// write in words. The JSON stays what scripts read; these only present it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "refhost/host.hpp"

namespace qvr::session {

// What KernelInformation answered (the JSON of `qvrdd identity`).
std::string identityText(const nlohmann::json& identity);

// A variable's attributes as computed now: label, kind, value (the host's
// own when `valueGiven`, else "not read"), unit, handling, formats, range,
// enumeration, help. A name the host does not know says so.
std::string variableText(refhost::Host& host, const std::string& variable, bool valueGiven, const std::string& lang);

// The results of `read` or `write` (an array, or {"identify", "result"}
// when the device was not identified or is another kind): one row per
// variable — label, name, the device's value afterwards, what happened
// ("read", "written", "refused: <reason>", "not sent: <reason>",
// "failed: <reason>").
std::string transfersText(refhost::Host& host, const nlohmann::json& results, const std::string& lang, bool showCodes);

// A method run (the JSON of runMethod): its prompts and exchanges in
// brief, the abort methods that ran, the end ("done", "aborted",
// "failed: <reason>") and the values it changed. `failedExchange` is the
// failed exchange that counts (empty without a device).
std::string runText(const nlohmann::json& run, const std::string& failedExchange);

// An uploaded data set: the device, each value as the host shows it, the
// table's lines that hold anything.
std::string dataSetText(refhost::Host& host, const nlohmann::json& set, const std::string& lang, bool showCodes);

// The devices a scan found, one row each.
std::string scanText(const nlohmann::json& found);

// A result's state in words, as transfersText shows it.
std::string transferState(const nlohmann::json& result);

}  // namespace qvr::session
