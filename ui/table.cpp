// The linearisation table's view and edits; the host finds its items as
// the table editor does (session/table.hpp).
#include "session/table.hpp"

#include <stdexcept>

#include "session/values.hpp"
#include "ui/app.hpp"
#include "ui/app_internal.hpp"

namespace qvr::ui {

using nlohmann::json;

namespace {

// The table's items; a description without them is the host's failure.
session::TableItems tableItems(refhost::Host& host) {
  try {
    return session::tableItems(host);
  } catch (const std::runtime_error& e) {
    throw ApiError(kHostFailure, e.what());
  }
}

constexpr std::size_t kLines = session::kTableLines;

}  // namespace

json App::table(const Params& params) {
  const std::string lang = language(params);
  const session::TableItems t = tableItems(host_);
  // Online a line the device has not given (and the page did not edit) is
  // not read: null, never the host's 0.
  auto value = [this](const std::string& variable) -> json {
    if (notRead(variable)) return nullptr;
    return session::numberOf(host_.value(variable)).value_or(0.0);
  };
  json lines = json::array();
  for (std::size_t k = 0; k < kLines; ++k)
    lines.push_back({{"index", k + 1}, {"level", value(t.levels[k])}, {"volume", value(t.volumes[k])}});
  return {{"collection", session::kTableCollection},
          {"readMethod", t.readMethod},
          {"writeMethod", t.writeMethod},
          {"levelUnit", valueObject(t.levelUnit, lang)["display"]},
          {"volumeUnit", valueObject(t.volumeUnit, lang)["display"]},
          {"lines", lines}};
}

json App::storeTable(const json& body) {
  if (!body.contains("lines") || !body["lines"].is_array())
    throw ApiError(kBadRequest, "the body needs \"lines\" as a list");
  const session::TableItems t = tableItems(host_);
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
