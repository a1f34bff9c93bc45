// The 34 device methods: declaration order, their attributes and their
// bodies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/component.hpp"

namespace qvr::methods {

// Method names in declaration order (also the order of the dispatch).
const std::vector<std::string>& names();

// Writes label, help and class flags of the method at `position`.
void writeAttributes(std::size_t position, host::IDDMethod& method);

// Runs the body of the method at `position`. `model` runs the registered
// abort methods (nested, by name) when an exchange or prompt ends in abort.
void execute(std::size_t position, host::IDDDataModel& model, const host::KernelPtr& kernel,
             const host::ComponentModelPtr& componentModel, const std::string& name, host::Ptr<host::IDDItem>& obj,
             bool inAbort, host::IHostObjectFactory& factory);

}  // namespace qvr::methods
