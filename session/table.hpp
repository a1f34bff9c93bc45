// The linearisation table as a host's table editor finds it: from the roots
// LinearisationTables, LinearisationMethods and LinearisationVariables,
// each by the member of table channel 00, to the level and volume arrays,
// the transfer methods and the unit variables. Every host-side user of the
// table's lines (the page's table, a data set's table) finds them here.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "refhost/host.hpp"

namespace qvr::session {

inline constexpr std::size_t kTableLines = 32;
// The collection the table editor starts from.
inline constexpr const char* kTableCollection = "LinearisationTables";

struct TableItems {
  std::vector<std::string> levels, volumes;  // by line, kTableLines each
  std::string readMethod, writeMethod, levelUnit, volumeUnit;
  // The number of the line in transfer (1 to kTableLines, 0 when none): how
  // the table's methods and the transfer hooks tell a host their progress.
  std::string progress;
};

// Throws std::runtime_error when the description lacks a step of the path
// or an array does not have kTableLines lines.
TableItems tableItems(refhost::Host& host);

// The variables of the table's lines: level and volume, line 1 first.
std::vector<std::pair<std::string, std::string>> tableLineVariables(refhost::Host& host);

}  // namespace qvr::session
