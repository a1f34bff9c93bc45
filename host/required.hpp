// An object the caller cannot go on without: a host operation that gives
// none ends the call with a host error naming the operation (what) and the
// item it was asked for (name).
#pragma once

#include <string>
#include <string_view>

#include "host/types.hpp"

namespace qvr::host {

template <class T>
Ptr<T> required(Ptr<T> p, std::string_view what, std::string_view name) {
  if (!p) throw HostError(std::string(what) + " gave no object for '" + std::string(name) + "'");
  return p;
}

}  // namespace qvr::host
