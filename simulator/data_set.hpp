// Start values for the simulator from a JSON data set (format in
// simulator/README.md):
//
//   {
//     "values":     {"tag": "TANK-7", "parTankShape": 2, "date": "2023-05-01"},
//     "parameters": {"85": 15.0, "36": 3},
//     "table":      [{"level": 0.5, "volume": 0}, {"level": 10, "volume": 4800}],
//     "status":     {"configurationChanged": true, "coldStart": false,
//                    "additional": [0, 0, 0, 0, 0, 0]}
//   }
//
// Every part is optional. Values go in as the device would hold them: each
// must fit its variable's type, and the device's own consequences follow
// (the twin of a universal variable, derived values).
//
// A data set that an upload wrote (session/data_set.hpp: "format" "QVR data
// set", version 1) is taken too: it must be of the simulator's kind of
// device (manufacturer, device type, device revision), its device id
// becomes the simulator's, and its values and table are the start values.
// Values of variables the device does not carry are the host's and are
// skipped.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "simulator/store.hpp"

namespace qvr::simulator {

class DataSetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies a data set on top of the store; throws DataSetError naming the
// entry at fault, and then leaves the store as it was.
void loadDataSet(Store& store, const DeviceTable& deviceTable, const nlohmann::json& dataSet);

// Reads a data set file; throws DataSetError when it cannot be read or
// parsed.
nlohmann::json readDataSetFile(const std::string& path);

}  // namespace qvr::simulator
