// The 64 menus: declaration order and the writer that fills one menu
// object from the current values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/component.hpp"

namespace qvr::menus {

// Menu names in declaration order (also the order of the dispatch).
const std::vector<std::string>& names();

// Writes label and entries of the menu at `position` of names() into
// `menu`, reading current values through the kernel; unresolvable entries
// are reported through the component model's error log.
void write(std::size_t position, host::IKernel& kernel, host::IComponentModel& model, host::IHostObjectFactory& factory,
           host::IDDMenu& menu);

}  // namespace qvr::menus
