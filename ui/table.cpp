// The linearisation table as the host's table editor finds it: from the
// roots LinearisationTables, LinearisationMethods and
// LinearisationVariables, each by the member of table channel 00, to the
// level and volume arrays, the transfer methods and the unit variables.
#include <algorithm>
#include <optional>

#include "session/values.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

constexpr const char* kChannel = "DDLin_00";
constexpr const char* kTables = "LinearisationTables";
constexpr const char* kMethods = "LinearisationMethods";
constexpr const char* kVariables = "LinearisationVariables";
constexpr std::size_t kLines = 32;

// The item a collection's member names, as the host resolves it.
std::string member(refhost::Host& host, const std::string& collection, const std::string& name) {
  auto c = host.collection(collection);
  if (c) host.ensureComputed(c);
  if (c && c->members)
    for (const auto& m : c->members->members)
      if (m && m->name == name) return m->item;
  throw ApiError(kHostFailure, "the description has no member " + name + " in " + collection);
}

// Root -> channel -> channel -> member (the editor's three-step path).
std::string channelMember(refhost::Host& host, const std::string& root, const std::string& name) {
  std::string at = member(host, root, kChannel);
  // Methods and variables sit one collection deeper than the tables.
  if (root != kTables) at = member(host, at, kChannel);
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
  if (out.size() != kLines) throw ApiError(kHostFailure, array + " does not have " + std::to_string(kLines) + " lines");
  return out;
}

struct TableItems {
  std::vector<std::string> levels, volumes;
  std::string readMethod, writeMethod, levelUnit, volumeUnit;
};

TableItems tableItems(refhost::Host& host) {
  TableItems t;
  t.levels = elements(host, channelMember(host, kTables, "DDLin_XValArr_00"));
  t.volumes = elements(host, channelMember(host, kTables, "DDLin_YValArr_00"));
  t.readMethod = channelMember(host, kMethods, "DDLin_ReadTable");
  t.writeMethod = channelMember(host, kMethods, "DDLin_WriteTable");
  t.levelUnit = channelMember(host, kVariables, "DDLin_InputUnit");
  t.volumeUnit = channelMember(host, kVariables, "DDLin_OutputUnit");
  return t;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> tableLineVariables(refhost::Host& host) {
  const TableItems t = tableItems(host);
  std::vector<std::pair<std::string, std::string>> lines;
  for (std::size_t k = 0; k < kLines; ++k) lines.emplace_back(t.levels[k], t.volumes[k]);
  return lines;
}

json App::table(const Params& params) {
  const std::string lang = language(params);
  const TableItems t = tableItems(host_);
  // Online a line the device has not given (and the page did not edit) is
  // not read: null, never the host's 0.
  auto value = [this](const std::string& variable) -> json {
    if (notRead(variable)) return nullptr;
    return session::numberOf(host_.value(variable)).value_or(0.0);
  };
  json lines = json::array();
  for (std::size_t k = 0; k < kLines; ++k)
    lines.push_back({{"index", k + 1}, {"level", value(t.levels[k])}, {"volume", value(t.volumes[k])}});
  return {{"collection", kTables},
          {"readMethod", t.readMethod},
          {"writeMethod", t.writeMethod},
          {"levelUnit", valueObject(t.levelUnit, lang)["display"]},
          {"volumeUnit", valueObject(t.volumeUnit, lang)["display"]},
          {"lines", lines}};
}

json App::storeTable(const json& body) {
  if (!body.contains("lines") || !body["lines"].is_array())
    throw ApiError(kBadRequest, "the body needs \"lines\" as a list");
  const TableItems t = tableItems(host_);
  // Every line is checked before any is stored.
  std::vector<std::pair<std::string, host::Value>> values;
  for (const auto& line : body["lines"]) {
    if (!line.is_object() || !line.contains("index") || !line["index"].is_number_integer())
      throw ApiError(kBadRequest, "a line is {\"index\", \"level\", \"volume\"}");
    const auto index = line["index"].get<std::int64_t>();
    if (index < 1 || index > static_cast<std::int64_t>(kLines))
      throw ApiError(kBadRequest, "a line's index is 1 to " + std::to_string(kLines));
    const auto k = static_cast<std::size_t>(index - 1);
    for (const auto& [key, variable] : {std::pair{"level", t.levels[k]}, std::pair{"volume", t.volumes[k]}}) {
      if (!line.contains(key)) throw ApiError(kBadRequest, "line " + std::to_string(index) + " has no " + key);
      const session::Checked checked = session::checkValue(*computedVariable(variable), line[key]);
      if (!checked.value)
        throw ApiError(kBadRequest, "line " + std::to_string(index) + " " + key + ": " + checked.reason);
      values.emplace_back(variable, *checked.value);
    }
  }
  for (const auto& [name, value] : values) {
    host_.setValue(name, value);
    hostEdits_.insert(name);
  }
  return table({});
}

}  // namespace qvr::ui
