// Unit relations: the variables whose values are shown in the unit that a
// unit variable holds. One row per relation, in declaration order.
#include "relations/rows.hpp"

namespace qvr::relations {

namespace {

constexpr std::string_view kCustomerUnitItems[] = {"parMeasuredValue",         "parInputVolume", "parMaxVolume",
                                                   "parSimulationValueVolume", "par4mAValue",    "par20mAValue"};

constexpr std::string_view kDistanceUnitItems[] = {"parAbsMaxMessDist",         "parAbsMaxMessDist_displayed",
                                                   "parEditRangeMaxSampleDist", "parLevelWithinSafetyDist",
                                                   "parInputLevelHalfAuto",     "parInputLevelManual",
                                                   "parCylinderVessel",         "parSuppressionDistance",
                                                   "parPresMapRange",           "parOffsetOfMeasuredDist",
                                                   "parBlockingDistance",       "parSimulationValueLevel",
                                                   "parMeasuredDistance",       "parMeasuredLevel",
                                                   "parRangeFactoryMap",        "parAntennaExtensionLength",
                                                   "parEmptyCalibration",       "parFullCalibration"};

constexpr UnitRow kRows[] = {
    {"parCustomerUnit_relation", "parCustomerUnit", kCustomerUnitItems},
    {"parDistanceUnit_relation", "parDistanceUnit", kDistanceUnitItems},
};

}  // namespace

std::span<const UnitRow> unitRows() { return kRows; }

}  // namespace qvr::relations
