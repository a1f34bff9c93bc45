// A host operation that gives no object where the command writer needs one
// ends the call with a host error naming what was missing.
#pragma once

#include <string>
#include <string_view>

#include "host/types.hpp"

namespace qvr::commands {

template <class T>
host::Ptr<T> required(host::Ptr<T> p, std::string_view what, std::string_view name) {
  if (!p) throw host::HostError(std::string(what) + " gave no object for '" + std::string(name) + "'");
  return p;
}

}  // namespace qvr::commands
