// Commands computed as a host computes them: each time on a fresh command
// object with an empty transaction list, and data items shown in one line
// each so that whole lists compare at once.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fixture.hpp"

namespace qvr::testing {

class CommandHost : public Component {
 public:
  // ComputeCmdAttrs on a fresh object; the record and the error log hold
  // only this computation.
  host::Ptr<refhost::RefCommand> compute(const std::string& name) {
    auto command = std::make_shared<refhost::RefCommand>(host.recorder);
    host.recorder.clear();
    host.errors.clear();
    host::Ptr<host::IDDCommand> obj = command;
    model().ComputeCmdAttrs(host.kernel(), host.componentModel(), name, obj);
    return command;
  }

  // The host's computed item array or collection, for tests that change
  // what the host holds.
  host::Ptr<refhost::RefItemArray> computedArray(const std::string& name) {
    auto array = host.itemArray(name);
    if (array) host.ensureComputed(array);
    return array;
  }
  host::Ptr<refhost::RefCollection> computedCollection(const std::string& name) {
    auto collection = host.collection(name);
    if (collection) host.ensureComputed(collection);
    return collection;
  }
};

// One data item as written: "=254" for a constant; the referenced name, or
// "nothing" for an empty reference; "&f8" for a mask; " [info]", " [index]"
// for the qualifiers. Anything the writer should have written but did not
// shows as "?".
inline std::string shown(const refhost::RefDataItem& item) {
  if (item.kind == 0) {
    std::string out = std::string("=").append(item.constant ? std::to_string(*item.constant) : "?");
    if (item.mask || item.itemRefWritten || item.isInfo || item.isIndex) out += " (reference attributes)";
    return out;
  }
  if (item.kind != 1) return "?kind";
  std::string out = !item.itemRefWritten ? "?ref" : item.itemRef ? item.itemRef->name : "nothing";
  if (!item.mask) {
    out += " ?mask";
  } else if (*item.mask != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "&%02x", static_cast<unsigned>(*item.mask));
    out += hex;
  }
  if (item.isInfo) out += *item.isInfo ? " [info]" : " [info=false]";
  if (item.isIndex) out += *item.isIndex ? " [index]" : " [index=false]";
  return out;
}

inline std::vector<std::string> shown(const host::Ptr<refhost::RefDataItemList>& list) {
  if (!list) return {"?list"};
  std::vector<std::string> out;
  for (const auto& item : list->items) out.push_back(shown(*item));
  return out;
}

}  // namespace qvr::testing
