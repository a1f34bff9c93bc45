// Current values given on the command line ("NAME=VALUE").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/types.hpp"

namespace qvr::tool {

// An integer, a real (including nan, inf and exponents) or, otherwise, a
// text; a value in double quotes is always a text. Nothing for a malformed
// assignment (no '=', empty or blank-containing name).
std::optional<std::pair<std::string, host::Value>> parseAssignment(const std::string& text);

// "ARRAY:INDEX" (split at the last ':', the index a decimal 32-bit integer)
// and "COLLECTION:MEMBER" (split at the first ':'); nothing when malformed
// or when either part is empty.
std::optional<std::pair<std::string, std::int32_t>> parseElement(const std::string& text);
std::optional<std::pair<std::string, std::string>> parseMember(const std::string& text);

}  // namespace qvr::tool
