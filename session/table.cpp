#include "session/table.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace qvr::session {

namespace {

constexpr const char* kChannel = "DDLin_00";
constexpr const char* kMethods = "LinearisationMethods";
constexpr const char* kVariables = "LinearisationVariables";

// The item a collection's member names, as the host resolves it.
std::string member(refhost::Host& host, const std::string& collection, const std::string& name) {
  auto c = host.collection(collection);
  if (c) host.ensureComputed(c);
  if (c && c->members)
    for (const auto& m : c->members->members)
      if (m && m->name == name) return m->item;
  throw std::runtime_error("the description has no member " + name + " in " + collection);
}

// Root -> channel -> channel -> member (the editor's three-step path).
std::string channelMember(refhost::Host& host, const std::string& root, const std::string& name) {
  std::string at = member(host, root, kChannel);
  // Methods and variables sit one collection deeper than the tables.
  if (root != kTableCollection) at = member(host, at, kChannel);
  return member(host, at, name);
}

// The variables of an item array, by element index.
std::vector<std::string> elements(refhost::Host& host, const std::string& array) {
  auto a = host.itemArray(array);
  if (a) host.ensureComputed(a);
  std::vector<std::pair<std::int32_t, std::string>> byIndex;
  if (a && a->elements)
    for (const auto& e : a->elements->elements) byIndex.emplace_back(e->index, e->item);
  std::sort(byIndex.begin(), byIndex.end());
  std::vector<std::string> out;
  for (const auto& [index, name] : byIndex) out.push_back(name);
  if (out.size() != kTableLines)
    throw std::runtime_error(array + " does not have " + std::to_string(kTableLines) + " lines");
  return out;
}

}  // namespace

TableItems tableItems(refhost::Host& host) {
  TableItems t;
  t.levels = elements(host, channelMember(host, kTableCollection, "DDLin_XValArr_00"));
  t.volumes = elements(host, channelMember(host, kTableCollection, "DDLin_YValArr_00"));
  t.readMethod = channelMember(host, kMethods, "DDLin_ReadTable");
  t.writeMethod = channelMember(host, kMethods, "DDLin_WriteTable");
  t.levelUnit = channelMember(host, kVariables, "DDLin_InputUnit");
  t.volumeUnit = channelMember(host, kVariables, "DDLin_OutputUnit");
  t.progress = channelMember(host, kVariables, "DDLin_ProgressCB");
  return t;
}

std::vector<std::pair<std::string, std::string>> tableLineVariables(refhost::Host& host) {
  const TableItems t = tableItems(host);
  std::vector<std::pair<std::string, std::string>> lines;
  for (std::size_t k = 0; k < kTableLines; ++k) lines.emplace_back(t.levels[k], t.volumes[k]);
  return lines;
}

}  // namespace qvr::session
