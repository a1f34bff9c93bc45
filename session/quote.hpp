// A value a client sent (a request's parameter, an entered value, an entry
// of a data set), as a message quotes it: whole, or its first
// kQuotedLength characters and "…" when it is longer, so that an error
// about a long value does not repeat it whole.
#pragma once

#include <cstddef>
#include <string>

namespace qvr::session {

inline constexpr std::size_t kQuotedLength = 60;
std::string shortened(const std::string& value);

}  // namespace qvr::session
