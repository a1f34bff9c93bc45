// The device's rules that follow its stored values: further conditions of
// writing and bounds that move with other settings. Each reads the state it
// is given and holds nothing.
#pragma once

#include "simulator/device_table.hpp"

namespace qvr::simulator::rules {

// Conditions of writing, besides the access level of the row.
bool outsideOverspillProtection(const DeviceState& s);  // parOperationMode is not 1
bool customerUnitMode(const DeviceState& s);            // parLevelUllageMode 0 or 2
bool inputLevelEditable(const DeviceState& s);    // manual table entry of a level in the customer unit, or ullage in it
bool inputVolumeEditable(const DeviceState& s);   // manual or semi-automatic table entry, in the customer unit
bool maxVolumeEditable(const DeviceState& s);     // linear, cleared or cylinder, in the customer unit
bool cylinderEditable(const DeviceState& s);      // horizontal cylinder, in the customer unit
bool atPollingAddressZero(const DeviceState& s);  // the current output is set only at address 0

// Bounds.
double accessCodeMaximum(const DeviceState& s);      // 58213 in overspill protection, else 58212
double alarmCurrentMinimum(const DeviceState& s);    // 2.4 mA four-wire, 3.6 mA two-wire
double tableLevelMaximum(const DeviceState& s);      // 22 m or 37 m by the sensor's range, in the distance unit
double maxDistanceInMmOrInch(const DeviceState& s);  // parAbsMaxMessDist in mm, or in inches when imperial

// Length units by HART code.
inline constexpr std::int64_t kFeet = 44, kMetres = 45, kInches = 47, kMillimetres = 49;
bool isImperial(std::int64_t unit);
// A length given in mm in the unit (unchanged for a unit that is no length).
double fromMillimetres(double mm, std::int64_t unit);

}  // namespace qvr::simulator::rules
