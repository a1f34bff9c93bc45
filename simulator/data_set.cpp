#include "simulator/data_set.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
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

void setValue(Store& store, const DeviceTable& deviceTable, const std::string& name, const host::Value& value,
              const std::string& where) {
  const WireType* type = deviceTable.wireType(name);
  if (!type) throw DataSetError(where + ": the device has no variable " + name);
  try {
    setSetting(store, deviceTable, name, normalised(*type, value));
  } catch (const hart::EncodingError& e) {
    throw DataSetError(where + ": " + e.what());
  }
}

void setVariable(Store& store, const DeviceTable& deviceTable, const std::string& name, const json& entry,
                 const std::string& where) {
  setValue(store, deviceTable, name, valueOf(entry, where), where);
}

const json& objectPart(const json& dataSet, const char* part) {
  const json& p = dataSet.at(part);
  if (!p.is_object()) throw DataSetError(std::string("\"") + part + "\" must be an object");
  return p;
}

void loadValues(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.contains("values")) return;
  for (const auto& [name, entry] : objectPart(dataSet, "values").items())
    setVariable(store, deviceTable, name, entry, "values." + name);
}

void loadParameters(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.contains("parameters")) return;
  for (const auto& [key, entry] : objectPart(dataSet, "parameters").items()) {
    const std::string where = "parameters." + key;
    std::size_t end = 0;
    int index = -1;
    try {
      index = std::stoi(key, &end);
    } catch (const std::exception&) {
    }
    const auto p = deviceTable.parameters().find(index);
    if (end != key.size() || p == deviceTable.parameters().end())
      throw DataSetError(where + ": not a device parameter index");
    setVariable(store, deviceTable, p->second, entry, where);
  }
}

// The table replaces all 32 lines; lines not given are empty.
void loadTable(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.contains("table")) return;
  const json& table = dataSet.at("table");
  const auto& lines = deviceTable.tableLines();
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
      setVariable(store, deviceTable, *variable, given.at(key), where + "." + key);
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

template <std::size_t N>
void refuseUnknownParts(const json& dataSet, const char* const (&parts)[N], const char* expected) {
  // The key by its name, not as a structured binding: Clang before 16
  // cannot capture a binding in a lambda.
  for (const auto& item : dataSet.items()) {
    const std::string& key = item.key();
    if (std::none_of(std::begin(parts), std::end(parts), [&](const char* part) { return key == part; }))
      throw DataSetError("unknown part \"" + key + "\"; expected " + expected);
  }
}

// ---- the data set an upload writes ----

constexpr const char* kUploadFormat = "QVR data set";
constexpr int kUploadVersion = 1;
constexpr const char* kUploadParts[] = {"format", "version", "device", "values", "table"};

std::int64_t identityField(const json& device, const char* field) {
  if (!device.contains(field) || !device.at(field).is_number_integer())
    throw DataSetError(std::string("device.") + field + ": expected a whole number");
  return device.at(field).get<std::int64_t>();
}

std::string identityText(std::int64_t manufacturer, std::int64_t deviceType, std::int64_t revision) {
  return "manufacturer " + std::to_string(manufacturer) + ", device type " + std::to_string(deviceType) +
         ", device revision " + std::to_string(revision);
}

// The data set must be of this kind of device; it makes the simulator that
// very device (its device id).
void loadDevice(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.contains("device") || !dataSet.at("device").is_object())
    throw DataSetError("\"device\" must be an object");
  const json& device = dataSet.at("device");
  const std::string given = identityText(identityField(device, "manufacturer_id"), identityField(device, "device_type"),
                                         identityField(device, "device_revision"));
  const std::string own = identityText(store.integer("manufacturer_id"), store.integer("device_type"),
                                       store.integer("transmitter_revision"));
  if (given != own) throw DataSetError("the data set is of another device (" + given + "); this device is " + own);
  setValue(store, deviceTable, "device_id", identityField(device, "device_id"), "device.device_id");
}

// An entry {"type", "value"}: floats may be "nan", "inf" or "-inf".
host::Value uploadedValue(const WireType& type, const json& entry, const std::string& where) {
  if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
    throw DataSetError(where + ": expected {\"type\", \"value\"}");
  const std::string expected = host::typeNameOrCode(type.code);
  if (entry.at("type") != expected)
    throw DataSetError(where + ": the device holds a value of type " + expected + ", the data set gives " +
                       entry.at("type").dump());
  const json& value = entry.at("value");
  if (type.isFloat() && value.is_string()) {
    if (value == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (value == "inf") return std::numeric_limits<double>::infinity();
    if (value == "-inf") return -std::numeric_limits<double>::infinity();
  }
  return valueOf(value, where);
}

// Variables the device does not carry are the host's own (the data set's
// access code among them): they are no start values.
void loadUploadedValues(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.contains("values")) return;
  for (const auto& [name, entry] : objectPart(dataSet, "values").items()) {
    const WireType* type = deviceTable.wireType(name);
    if (!type) continue;
    const std::string where = "values." + name;
    setValue(store, deviceTable, name, uploadedValue(*type, entry, where), where);
  }
}

void loadUploadedDataSet(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  refuseUnknownParts(dataSet, kUploadParts, "format, version, device, values or table");
  if (dataSet.at("format") != kUploadFormat)
    throw DataSetError("\"format\" " + dataSet.at("format").dump() + " is unknown; expected \"" + kUploadFormat + "\"");
  if (!dataSet.contains("version") || dataSet.at("version") != kUploadVersion)
    throw DataSetError("data set format version " +
                       (dataSet.contains("version") ? dataSet.at("version").dump() : std::string("(none)")) +
                       " is unknown; expected " + std::to_string(kUploadVersion));
  loadDevice(store, deviceTable, dataSet);
  loadUploadedValues(store, deviceTable, dataSet);
  loadTable(store, deviceTable, dataSet);
}

}  // namespace

void loadDataSet(Store& store, const DeviceTable& deviceTable, const json& dataSet) {
  if (!dataSet.is_object()) throw DataSetError("a data set must be a JSON object");
  Store loaded = store;
  if (dataSet.contains("format")) {
    loadUploadedDataSet(loaded, deviceTable, dataSet);
  } else {
    refuseUnknownParts(dataSet, kParts, "values, parameters, table or status");
    loadValues(loaded, deviceTable, dataSet);
    loadParameters(loaded, deviceTable, dataSet);
    loadTable(loaded, deviceTable, dataSet);
    loadStatus(loaded, dataSet);
  }
  refresh(loaded, deviceTable);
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
