// The 26 HART commands: declaration order and the writer that fills one
// command object.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/component.hpp"

namespace qvr::commands {

// Command names in declaration order (also the order of the dispatch).
const std::vector<std::string>& names();

// Writes number, operation, transactions and response codes of the command
// at `position` of names() into `command`, resolving array elements and
// collection members through the kernel; unresolvable references are
// reported through the component model's error log.
void write(std::size_t position, host::IKernel& kernel, host::IComponentModel& model, host::IHostObjectFactory& factory,
           host::IDDCommand& command);

}  // namespace qvr::commands
