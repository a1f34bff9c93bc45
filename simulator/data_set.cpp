#include "simulator/data_set.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "hart/encoding.hpp"
#include "simulator/process.hpp"

namespace qvr::simulator {
namespace {

using nlohmann::json;

constexpr const char* kParts[] = {"values", "parameters", "table", "status"};
constexpr std::size_t kAdditionalStatusBytes = 6;

host::Value valueOf(const json& entry, const std::string& where) {
  if (entry.is_number_integer()) return entry.get<std::int64_t>();
  if (entry.is_number()) return entry.get<double>();
  if (entry.is_string()) return entry.get<std::string>();
  throw DataSetError(where + ": expected a number or a text");
}

void setVariable(Store& store, const Description& description, const std::string& name, const json& entry,
                 const std::string& where) {
  const WireType* type = description.wireType(name);
  if (!type) throw DataSetError(where + ": the device has no variable " + name);
  try {
    setSetting(store, description, name, normalised(*type, valueOf(entry, where)));
  } catch (const hart::EncodingError& e) {
    throw DataSetError(where + ": " + e.what());
  }
}

const json& objectPart(const json& dataSet, const char* part) {
  const json& p = dataSet.at(part);
  if (!p.is_object()) throw DataSetError(std::string("\"") + part + "\" must be an object");
  return p;
}

void loadValues(Store& store, const Description& description, const json& dataSet) {
  if (!dataSet.contains("values")) return;
  for (const auto& [name, entry] : objectPart(dataSet, "values").items())
    setVariable(store, description, name, entry, "values." + name);
}

void loadParameters(Store& store, const Description& description, const json& dataSet) {
  if (!dataSet.contains("parameters")) return;
  for (const auto& [key, entry] : objectPart(dataSet, "parameters").items()) {
    const std::string where = "parameters." + key;
    std::size_t end = 0;
    int index = -1;
    try {
      index = std::stoi(key, &end);
    } catch (const std::exception&) {
    }
    const auto p = description.parameters().find(index);
    if (end != key.size() || p == description.parameters().end())
      throw DataSetError(where + ": not a device parameter index");
    setVariable(store, description, p->second, entry, where);
  }
}

// The table replaces all 32 lines; lines not given are empty.
void loadTable(Store& store, const Description& description, const json& dataSet) {
  if (!dataSet.contains("table")) return;
  const json& table = dataSet.at("table");
  const auto& lines = description.tableLines();
  if (!table.is_array() || table.size() > lines.size())
    throw DataSetError("\"table\" must be an array of at most " + std::to_string(lines.size()) + " lines");
  std::size_t i = 0;
  for (const auto& [index, line] : lines) {
    const std::string where = "table[" + std::to_string(i) + "]";
    const json empty = {{"level", 0.0}, {"volume", 0.0}};
    const json& given = i < table.size() ? table[i] : empty;
    if (!given.is_object() || !given.contains("level") || !given.contains("volume") || given.size() != 2)
      throw DataSetError(where + ": expected {\"level\": number, \"volume\": number}");
    for (const auto& [key, variable] : {std::pair{"level", &line.level}, std::pair{"volume", &line.volume}}) {
      if (!given.at(key).is_number()) throw DataSetError(where + "." + key + ": expected a number");
      setVariable(store, description, *variable, given.at(key), where + "." + key);
    }
    ++i;
  }
}

void loadStatus(Store& store, const json& dataSet) {
  if (!dataSet.contains("status")) return;
  for (const auto& [key, entry] : objectPart(dataSet, "status").items()) {
    const std::string where = "status." + key;
    if (key == "configurationChanged" || key == "coldStart") {
      if (!entry.is_boolean()) throw DataSetError(where + ": expected true or false");
      if (key == "configurationChanged")
        store.configurationChanged = entry.get<bool>();
      else
        store.coldStart = {entry.get<bool>(), entry.get<bool>()};
    } else if (key == "additional") {
      if (!entry.is_array() || entry.size() != kAdditionalStatusBytes)
        throw DataSetError(where + ": expected six bytes");
      for (std::size_t i = 0; i < kAdditionalStatusBytes; ++i) {
        if (!entry[i].is_number_unsigned() || entry[i].get<unsigned>() > 255)
          throw DataSetError(where + "[" + std::to_string(i) + "]: expected a byte (0..255)");
        store.set("xmtr_specific_status_" + std::to_string(i), std::int64_t{entry[i].get<unsigned>()});
      }
    } else {
      throw DataSetError(where + ": unknown; expected configurationChanged, coldStart or additional");
    }
  }
}

}  // namespace

void loadDataSet(Store& store, const Description& description, const json& dataSet) {
  if (!dataSet.is_object()) throw DataSetError("a data set must be a JSON object");
  for (const auto& [key, entry] : dataSet.items())
    if (std::none_of(std::begin(kParts), std::end(kParts), [&](const char* part) { return key == part; }))
      throw DataSetError("unknown part \"" + key + "\"; expected values, parameters, table or status");
  Store loaded = store;
  loadValues(loaded, description, dataSet);
  loadParameters(loaded, description, dataSet);
  loadTable(loaded, description, dataSet);
  loadStatus(loaded, dataSet);
  refresh(loaded, description);
  store = std::move(loaded);
}

json readDataSetFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw DataSetError("cannot read the data set " + path);
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::parse_error& e) {
    throw DataSetError("data set " + path + ": " + e.what());
  }
}

}  // namespace qvr::simulator
