// The device's own state: the current value of every variable it carries
// (identity, texts, dynamic values, device parameters, the 32 table lines,
// the display format), the bits of its device status that it keeps, the
// fixed-current mode and the number of restarts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulator/device_table.hpp"

namespace qvr::simulator {

// Master bit of a request: primary or secondary master.
enum class Master { Primary = 0, Secondary = 1 };

struct Store {
  Values values;
  // The codes that unlock the device's levels (parOperationCode).
  AccessCodes codes;
  bool configurationChanged = false;
  // Cold start is reported once to each master after a power-up or restart.
  std::array<bool, 2> coldStart{true, true};
  // Loop current fixed by command 40, in mA.
  std::optional<double> fixedCurrent;
  // Loop current driven past its limits by the process.
  bool currentSaturated = false;
  bool primaryOutOfLimits = false;
  unsigned restarts = 0;

  const host::Value& value(const std::string& name) const;
  double number(const std::string& name) const;  // 0 for a text or a missing value
  std::int64_t integer(const std::string& name) const;
  void set(const std::string& name, host::Value value) { values[name] = std::move(value); }
  // What the device's rules read.
  DeviceState state() const { return {values, codes}; }
};

// The store as the factory ships the transmitter: the rows of the factory
// table, and for every other variable 0 or, where the device does not
// accept 0, its lowest bound or first enumeration entry.
Store factoryStore(const DeviceTable& deviceTable);

// One row of the factory table.
struct FactoryValue {
  const char* variable;
  host::Value value;
};
const std::vector<FactoryValue>& factoryValues();

}  // namespace qvr::simulator
