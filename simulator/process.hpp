// What the transmitter does with its values: the measured level and the
// loop current follow the distance and the calibration; some variables are
// two views of one setting; a written value can change others.
#pragma once

#include <optional>
#include <string>

#include "simulator/store.hpp"

namespace qvr::simulator {

// Recomputes the values the device derives: level, primary variable,
// percent of range, loop current, transfer function, write protection,
// upper sensor limit, the table line shown for editing, and the status
// conditions of the process.
void refresh(Store& store, const DeviceTable& deviceTable);

// The variable the device keeps equal to this one (the universal variable
// and its device parameter), if any.
std::optional<std::string> twinOf(const std::string& name);

// Stores a value and its twin, nothing more (start values).
void setSetting(Store& store, const DeviceTable& deviceTable, const std::string& name, const host::Value& value);

// Stores an accepted write with its consequences: the twin follows, the
// single-line editing parameters write into the table, clearing the table
// empties it, a new distance unit converts the distances; then refresh.
void applyWrite(Store& store, const DeviceTable& deviceTable, const std::string& name, const host::Value& value);

}  // namespace qvr::simulator
