// The transmitter as it leaves the factory: a 20 m radar in a tank with a
// flat ceiling, distances in metres, level shown in the distance unit, the
// access code locked, the table empty. Variables not named here start at 0
// (or at the lowest value the device accepts); values the process
// derives (level, current, percent of range) are computed, not listed.
#include "simulator/store.hpp"

namespace qvr::simulator {
namespace {

using I = std::int64_t;
using T = std::string;

}  // namespace

const std::vector<FactoryValue>& factoryValues() {
  static const std::vector<FactoryValue> rows = {
      // identity
      {"manufacturer_id", I{154}},
      {"device_type", I{15}},
      {"request_preambles", I{5}},
      {"universal_revision", I{5}},
      {"transmitter_revision", I{4}},
      {"software_revision", I{4}},
      {"hardware_revision", I{1}},
      {"physical_signaling_code", I{0}},
      {"device_flags", I{0}},
      {"device_id", I{0x12D687}},
      {"polling_address", I{0}},
      {"private_label_distributor", I{250}},
      {"response_preambles", I{5}},
      {"burst_command_number", I{1}},
      {"burst_mode_select", I{0}},
      // texts
      {"tag", T{"QLR-SIM"}},
      {"descriptor", T{"RADAR LEVEL"}},
      {"message", T{"QLR 2XX DEVICE SIMULATOR"}},
      {"date", T{"2024-01-15"}},
      {"final_assembly_number", I{230401}},
      // sensor
      {"sensor_serial_number", I{1234567}},
      {"sensor_lower_limit", 0.0},
      {"sensor_minimum_span", 0.1},
      {"format", I{3}},
      // basic setup
      {"parOperationCode", I{0}},
      {"parOperationMode", I{0}},
      {"parDistanceUnit", I{45}},
      {"parAbsMaxMessDist", 20.0},
      {"parEditRangeMaxSampleDist", 20.0},
      {"parMeasuredDistance", 8.0},
      {"parTankShape", I{4}},
      {"parDielectricConstant", I{3}},
      {"parProcessCondition", I{0}},
      {"parEmptyCalibration", 20.0},
      {"parFullCalibration", 18.0},
      {"parTubeDiameter", 80.0},
      {"parBlockingDistance", 0.3},
      {"parEchoQuality", I{42}},
      // level in the distance unit, no linearisation
      {"parLevelUllageMode", I{1}},
      {"parCustomerUnit", I{45}},
      {"parLinearisation", I{0}},
      {"parTableNumber", I{1}},
      {"parMaxVolume", 100.0},
      // output
      {"parOutputOnAlarm", I{1}},
      {"parOutputAtError", 22.0},
      {"parReactionLostEcho", I{0}},
      {"parDelayTimeOnLostEcho", I{60}},
      {"parOutputDamping", 3.0},
      {"parCommAddress", I{0}},
      {"parPreambles", I{5}},
      {"parFixedCurrentValue", 4.0},
      {"parSimulationValueCurrent", 4.0},
      {"par4mAValue", 0.0},
      {"par20mAValue", 18.0},
      // display
      {"parLanguage", I{0}},
      {"parBackToHome", I{100}},
      {"parNoOfDecimals", I{3}},
      {"parDetectionWindow", I{1}},
      // identification and versions
      {"parTagNumber", T{"QLR-SIM"}},
      {"parDeviceName", T{"QLR 2XX"}},
      {"parOrderCode", T{"QLR230-AB1C2"}},
      {"parSerialNumber", T{"SIM0001234"}},
      {"parProtSoftVersionString", T{"HART5 V04.02"}},
      {"parDisplayVersion", T{"V01.00"}},
      {"parSwVersion", I{402}},
      {"parParamVersion", I{13}},
      {"parCalculatedCycleTime", I{500}},
      {"parDeviceIDNumber", I{0x12D687}},
      {"parWireType", I{0}},
      // echo processing
      {"parAntennaType", I{1}},
      {"parMamFilterLength", I{8}},
      {"parFilterConstMin", 1.0},
      {"parFilterConstMax", 10.0},
      {"parMergingRatio", I{50}},
      {"parMappingAdder", I{6}},
      {"parFefThreshold", I{10}},
  };
  return rows;
}

}  // namespace qvr::simulator
