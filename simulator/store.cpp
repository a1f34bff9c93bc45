#include "simulator/store.hpp"

#include <algorithm>
#include <stdexcept>

#include "simulator/process.hpp"

namespace qvr::simulator {
namespace {

const host::Value kNothing{};

// A start value the device accepts for a variable the factory table
// does not name.
host::Value neutralValue(const DeviceTable& deviceTable, const std::string& name, const WireType& type,
                         const DeviceState& current) {
  if (type.isText()) return std::string{};
  if (type.isDate()) return std::string{"2000-01-01"};
  const WriteRules rules = deviceTable.rules(name, current);
  if (rules.enumerated && !rules.entries.empty() &&
      std::find(rules.entries.begin(), rules.entries.end(), 0) == rules.entries.end())
    return rules.entries.front();
  if (rules.min && *rules.min > 0)
    return type.isFloat() ? host::Value{*rules.min} : host::Value{std::int64_t(*rules.min)};
  if (rules.max && *rules.max < 0)
    return type.isFloat() ? host::Value{*rules.max} : host::Value{std::int64_t(*rules.max)};
  return type.isFloat() ? host::Value{0.0} : host::Value{std::int64_t{0}};
}

}  // namespace

const host::Value& Store::value(const std::string& name) const {
  const auto it = values.find(name);
  return it == values.end() ? kNothing : it->second;
}

double Store::number(const std::string& name) const { return numberOf(value(name)).value_or(0.0); }

std::int64_t Store::integer(const std::string& name) const { return static_cast<std::int64_t>(number(name)); }

Store factoryStore(const DeviceTable& deviceTable) {
  Store store;
  for (const auto& row : factoryValues()) {
    const WireType* type = deviceTable.wireType(row.variable);
    if (!type)
      throw std::logic_error(std::string("factory value for a variable the device does not carry: ") + row.variable);
    store.values[row.variable] = normalised(*type, row.value);
  }
  for (const auto& [name, type] : deviceTable.variables())
    if (!store.values.count(name))
      store.values[name] = type.isText() ? host::Value{std::string{}} : host::Value{std::int64_t{0}};
  // Bounds may name other variables: settle them once the table is in.
  for (const auto& [name, type] : deviceTable.variables()) {
    // Clang before 16 cannot capture a structured binding in a lambda.
    const auto& variable = name;
    const bool fromTable = std::any_of(factoryValues().begin(), factoryValues().end(),
                                       [&](const FactoryValue& row) { return variable == row.variable; });
    if (!fromTable) store.values[name] = normalised(type, neutralValue(deviceTable, name, type, store.state()));
  }
  refresh(store, deviceTable);
  return store;
}

}  // namespace qvr::simulator
