// What the item commands of qvrdd print: one item computed through the
// component into the host's object for it, shown as the host keeps it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/component.hpp"
#include "refhost/host.hpp"

namespace qvr::tool {

// `qvrdd var NAME`: the variable's attributes after ComputeVarAttrs, or
// {"Valid"} after ComputeVarValidity when `validity`. With `trace` the host
// calls of the computation are added as "trace".
nlohmann::json variableItem(refhost::Host& host, host::IDDDataModel& model, const std::string& name, bool validity,
                            bool trace);

// `qvrdd cmd|menu|array|collection|relation NAME` (and a method's label,
// help and class flags after ComputeMethodAttrs for "method"): the item computed into
// its declared object (a new one for a name that is not declared, which the
// component leaves untouched), with the texts the component logged
// ("errorLog") and, with `trace`, the host calls. Throws
// std::invalid_argument for another kind.
nlohmann::json itemOfKind(const std::string& kind, refhost::Host& host, host::IDDDataModel& model,
                          const std::string& name, bool trace);

}  // namespace qvr::tool
