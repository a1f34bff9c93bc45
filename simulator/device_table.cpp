#include "simulator/device_table.hpp"

#include <stdexcept>

#include "simulator/device_rules.hpp"

namespace qvr::simulator {
namespace {

std::optional<double> limitValue(const Limit& limit, const DeviceState& state) {
  const auto distanceUnit = static_cast<std::int64_t>(state.number("parDistanceUnit"));
  switch (limit.kind) {
    case Limit::Kind::None:
      return std::nullopt;
    case Limit::Kind::Constant:
      return limit.value;
    case Limit::Kind::MmOrInch:
      return rules::isImperial(distanceUnit) ? limit.value / 25.4 : limit.value;
    case Limit::Kind::InDistanceUnit:
      return rules::fromMillimetres(limit.value, distanceUnit);
    case Limit::Kind::InCustomerUnit:
      return rules::fromMillimetres(limit.value, static_cast<std::int64_t>(state.number("parCustomerUnit")));
    case Limit::Kind::Stored:
      return state.number(limit.variable);
    case Limit::Kind::NegatedStored:
      return -state.number(limit.variable);
    case Limit::Kind::Rule:
      return limit.rule(state);
  }
  return std::nullopt;
}

bool unlocks(Access access, const DeviceState& state) {
  const auto code = static_cast<std::int64_t>(state.number("parOperationCode"));
  const AccessCodes& c = state.codes;
  switch (access) {
    case Access::ReadOnly:
      return false;
    case Access::Open:
      return true;
    case Access::User:
      return code == c.user || code == c.service || code == c.debug;
    case Access::Service:
      return code == c.service || code == c.debug;
    case Access::Debug:
      return code == c.debug;
  }
  return false;
}

bool isNumber(const WireType& type) {
  return type.code == type_code::kFloat || type.code == type_code::kInteger || type.code == type_code::kUnsigned;
}

}  // namespace

double DeviceState::number(std::string_view name) const {
  const auto it = values.find(std::string(name));
  if (it == values.end()) return 0;
  return numberOf(it->second).value_or(0);
}

DeviceTable::DeviceTable() {
  const auto add = [&](const std::string& name, const VariableRow& row) {
    if (!rows_.emplace(name, row).second) throw std::logic_error("two rows for " + name);
    variables_[name] = row.type;
  };
  for (const auto& row : variableRows()) {
    add(std::string(row.name), row);
    if (row.index == kNoIndex) continue;
    if (!parameters_.emplace(row.index, row.name).second)
      throw std::logic_error("two parameters at index " + std::to_string(row.index));
    indexOf_[std::string(row.name)] = row.index;
  }
  const TableLineFamily& family = tableLineFamily();
  for (int n = 0; n < family.lines; ++n) {
    const std::string level = std::string(family.level.name) + std::to_string(n);
    const std::string volume = std::string(family.volume.name) + std::to_string(n);
    add(level, family.level);
    add(volume, family.volume);
    if (parameters_.count(family.firstIndex + n))
      throw std::logic_error("table line index is also a parameter: " + std::to_string(family.firstIndex + n));
    tableLines_[family.firstIndex + n] = {level, volume};
  }
  formatTable_ = formatTableRows();
  for (auto& layout : commandLayouts()) {
    for (const auto& [number, transaction] : layout.transactions)
      for (const auto* items : {&transaction.request, &transaction.reply})
        for (const auto& item : *items)
          if (!item.isIndex && !item.variable.empty() && !variables_.count(item.variable))
            throw std::logic_error("command " + std::to_string(layout.number) + " carries " + item.variable +
                                   ", which has no row");
    const int number = layout.number;
    commands_[number] = std::move(layout);
  }
}

const VariableRow& DeviceTable::row(const std::string& name) const {
  const auto it = rows_.find(name);
  if (it == rows_.end()) throw std::logic_error("the device does not carry " + name);
  return it->second;
}

const WireType* DeviceTable::wireType(const std::string& name) const {
  const auto it = variables_.find(name);
  return it == variables_.end() ? nullptr : &it->second;
}

std::optional<int> DeviceTable::indexOf(const std::string& name) const {
  const auto it = indexOf_.find(name);
  if (it == indexOf_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> DeviceTable::unitVariableOf(int index) const {
  const auto p = parameters_.find(index);
  if (p == parameters_.end()) return std::nullopt;
  const auto& unitVariable = row(p->second).unitVariable;
  if (unitVariable.empty()) return std::nullopt;
  return std::string(unitVariable);
}

const CommandLayout* DeviceTable::command(int number) const {
  const auto it = commands_.find(number);
  return it == commands_.end() ? nullptr : &it->second;
}

bool DeviceTable::whgLocked(const std::string& name) const {
  const auto it = rows_.find(name);
  return it != rows_.end() && it->second.lockedInWhg;
}

WriteRules DeviceTable::rules(const std::string& name, const DeviceState& state) const {
  const VariableRow& r = row(name);
  WriteRules out;
  out.writable = unlocks(r.access, state) && (!r.when || r.when(state));
  if (isNumber(r.type)) {
    out.min = limitValue(r.min, state);
    out.max = limitValue(r.max, state);
  }
  if (r.type.code == type_code::kEnumerated) {
    out.enumerated = true;
    out.entries.assign(r.entries.begin(), r.entries.end());
  }
  return out;
}

std::string DeviceTable::constantUnit(const std::string& name, const DeviceState& state) const {
  const Unit& u = row(name).unit;
  const bool imperial = rules::isImperial(static_cast<std::int64_t>(state.number("parDistanceUnit")));
  switch (u.kind) {
    case Unit::Kind::None:
      return "";
    case Unit::Kind::Text:
      return u.text;
    case Unit::Kind::MmOrInch:
      return imperial ? "inch" : "mm";
    case Unit::Kind::MmOrInchPerSecond:
      return imperial ? "in/s" : "mm/s";
  }
  return "";
}

}  // namespace qvr::simulator
