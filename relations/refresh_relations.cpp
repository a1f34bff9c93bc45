// Refresh relations: after a trigger variable was written or changed, the
// host reads the listed variables again. One row per relation, in
// declaration order; each relation's lists stand just above its row.
#include "relations/rows.hpp"

namespace qvr::relations {

namespace {

constexpr std::string_view kDistanceUnitOnlineTriggers[] = {"parDistanceUnit"};
constexpr std::string_view kDistanceUnitOnlineRefreshed[] = {"parCustomerUnit"};

constexpr std::string_view kLevelUllageModeOnlineTriggers[] = {"parLevelUllageMode"};
constexpr std::string_view kLevelUllageModeOnlineRefreshed[] = {"parLinearisation", "parCustomerUnit"};

constexpr std::string_view kMamFilterLengthTriggers[] = {"parMamFilterLength"};
constexpr std::string_view kMamFilterLengthRefreshed[] = {"parMamFilterBorder"};

constexpr std::string_view kMamFilterBorderTriggers[] = {"parMamFilterBorder"};
constexpr std::string_view kMamFilterBorderRefreshed[] = {"parMamFilterLength"};

constexpr std::string_view kOperationModeTriggers[] = {"parOperationMode"};
constexpr std::string_view kOperationModeRefreshed[] = {"parOperationCode",
                                                        "parTankShape",
                                                        "parDielectricConstant",
                                                        "parProcessCondition",
                                                        "parEmptyCalibration",
                                                        "parFullCalibration",
                                                        "parTubeDiameter",
                                                        "parOutputOnAlarm",
                                                        "parOutputAtError",
                                                        "parReactionLostEcho",
                                                        "parRampInPercentPerMin",
                                                        "parDelayTimeOnLostEcho",
                                                        "parLevelWithinSafetyDist",
                                                        "parInSafetyDistance",
                                                        "parAcknowledgeAlarm",
                                                        "parLevelUllageMode",
                                                        "parLinearisation",
                                                        "parCustomerUnit",
                                                        "parTableNumber",
                                                        "parInputLevelManual",
                                                        "parInputLevelHalfAuto",
                                                        "parInputVolume",
                                                        "parMaxVolume",
                                                        "parCylinderVessel",
                                                        "parCheckDistance",
                                                        "parSuppressionDistance",
                                                        "parStartMappingRecord",
                                                        "parPresMapRange",
                                                        "parCustTankMap",
                                                        "parEchoQuality",
                                                        "parOffsetOfMeasuredDist",
                                                        "parOutputDamping",
                                                        "parBlockingDistance",
                                                        "parCommAddress",
                                                        "parPreambles",
                                                        "parThresholdMainValue",
                                                        "parCurrentOutputMode",
                                                        "parFixedCurrentValue",
                                                        "parSimulation",
                                                        "parSimulationValueLevel",
                                                        "parSimulationValueVolume",
                                                        "parSimulationValueCurrent",
                                                        "parCurrentOutput",
                                                        "par4mAValue",
                                                        "par20mAValue",
                                                        "parBackToHome",
                                                        "parFormatDisplay_ft",
                                                        "parNoOfDecimals",
                                                        "parSeparationCharacter",
                                                        "parClearLastError",
                                                        "parReset",
                                                        "parApplicationParameter",
                                                        "parTagNumber",
                                                        "parProtSoftVersionString",
                                                        "parSerialNumber",
                                                        "parDistanceUnit",
                                                        "parDownloadMode",
                                                        "parAntennaExtensionLength",
                                                        "parDeviceName",
                                                        "parOrderCode",
                                                        "parMamFilterLength",
                                                        "parMamFilterBorder",
                                                        "parLowPassFilter",
                                                        "parHystereseWidth",
                                                        "parEchoLostRampUp",
                                                        "parEchoLostRampDown",
                                                        "parHKStatistik",
                                                        "parFilterBreite",
                                                        "parMappingAdder",
                                                        "parMappingWidth",
                                                        "parMappingAverage",
                                                        "parFactoryTdt",
                                                        "parFacAdder",
                                                        "parFACWidth",
                                                        "parFactoryMappingValid",
                                                        "parCustomerMappingValid",
                                                        "parEdgeDetectionMode",
                                                        "parEdgeParameter",
                                                        "parFirstEchoFactor",
                                                        "parFefThreshold",
                                                        "parFefNearFactor",
                                                        "parFefDistanceNear",
                                                        "parFefDistanceFar",
                                                        "parFefEdge",
                                                        "parMaxEchoSN",
                                                        "parDishBottomDetection",
                                                        "parAmplLevelBottomDetection",
                                                        "parMinLevelBottomDetection",
                                                        "parHfModul",
                                                        "parZeroDistance",
                                                        "parAntennaType",
                                                        "parInactiveLength",
                                                        "parTotalLength",
                                                        "parPlausibilityFunction",
                                                        "parMaxDeltaPlausibilityFu",
                                                        "parUpperAreaPlausibilityFu",
                                                        "parDAAdjust4mA",
                                                        "parDAAdjust20mA",
                                                        "parDaaIndex1",
                                                        "parDaaIndex2",
                                                        "parDaaRdWrValue",
                                                        "parFilterConstMin",
                                                        "parFilterConstMax",
                                                        "parInnovationFiltConstMax",
                                                        "parHkStatCountPos",
                                                        "parHkStatCountNeg",
                                                        "parClipDistanceToEmpty",
                                                        "parEchoFoundDelay",
                                                        "parEchoLostDelay",
                                                        "parJumpDelayBase",
                                                        "parJumpDelaySlope",
                                                        "parNoJumpWindowWith",
                                                        "parWeightMode",
                                                        "parMergingEchoes",
                                                        "parMergingWindow",
                                                        "parMergingEchoDist",
                                                        "parMergingRatio",
                                                        "parRangeTankBottomDetection",
                                                        "parDelayTimer",
                                                        "parDeviceIDNumber",
                                                        "parEnvelopeEnergy"};

constexpr std::string_view kLevelUllageModeTriggers[] = {"parLevelUllageMode"};
constexpr std::string_view kLevelUllageModeRefreshed[] = {
    "parLinearisation", "parCustomerUnit",   "parInputLevelManual", "parInputVolume",
    "parMaxVolume",     "parCylinderVessel", "parTableNumber",      "parInputLevelHalfAuto"};

constexpr std::string_view kLinearisationTriggers[] = {"parLinearisation"};
constexpr std::string_view kLinearisationRefreshed[] = {"parCylinderVessel",    "parMaxVolume",   "parInputVolume",
                                                        "parInputLevelManual",  "parTableNumber", "parCustomerUnit",
                                                        "parInputLevelHalfAuto"};

constexpr std::string_view kTableNumberTriggers[] = {"parTableNumber"};
constexpr std::string_view kTableNumberRefreshed[] = {"parInputLevelManual", "parInputLevelHalfAuto", "parInputVolume"};

constexpr std::string_view kClearLastErrorTriggers[] = {"parClearLastError"};
constexpr std::string_view kClearLastErrorRefreshed[] = {"parLastError", "parClearLastError"};

constexpr std::string_view kMergingEchoesTriggers[] = {"parMergingEchoes"};
constexpr std::string_view kMergingEchoesRefreshed[] = {"parMappingAdder",
                                                        "parMappingWidth",
                                                        "parMappingAverage",
                                                        "parFactoryTdt",
                                                        "parFacAdder",
                                                        "parFACWidth",
                                                        "parRangeFactoryMap",
                                                        "parEdgeDetectionMode",
                                                        "parEdgeParameter",
                                                        "parFirstEchoFactor",
                                                        "parFefThreshold",
                                                        "parFefNearFactor",
                                                        "parFefDistanceNear",
                                                        "parFefDistanceFar",
                                                        "parFefEdge",
                                                        "parDishBottomDetection",
                                                        "parAmplLevelBottomDetection",
                                                        "parMinLevelBottomDetection",
                                                        "parPlausibilityFunction",
                                                        "parMaxDeltaPlausibilityFu",
                                                        "parUpperAreaPlausibilityFu"};

constexpr std::string_view kResetTriggers[] = {"parReset"};
constexpr std::string_view kResetRefreshed[] = {"parOperationCode",
                                                "parFilterConstMin",
                                                "parFilterConstMax",
                                                "parInnovationFiltConstMax",
                                                "parHkStatCountPos",
                                                "parHkStatCountNeg",
                                                "parClipDistanceToEmpty",
                                                "parEchoFoundDelay",
                                                "parEchoLostDelay",
                                                "parJumpDelayBase",
                                                "parJumpDelaySlope",
                                                "parNoJumpWindowWith",
                                                "parWeightMode",
                                                "parMergingEchoes",
                                                "parMergingWindow",
                                                "parMergingEchoDist",
                                                "parMergingRatio",
                                                "parRangeTankBottomDetection",
                                                "parDelayTimer",
                                                "parDeviceIDNumber",
                                                "parEnvelopeEnergy",
                                                "parReset",
                                                "parTankShape",
                                                "parDielectricConstant",
                                                "parProcessCondition",
                                                "parEmptyCalibration",
                                                "parFullCalibration",
                                                "parTubeDiameter",
                                                "parOutputOnAlarm",
                                                "parOutputAtError",
                                                "parReactionLostEcho",
                                                "parRampInPercentPerMin",
                                                "parDelayTimeOnLostEcho",
                                                "parLevelWithinSafetyDist",
                                                "parInSafetyDistance",
                                                "parOperationMode",
                                                "parLevelUllageMode",
                                                "parLinearisation",
                                                "parCustomerUnit",
                                                "parTableNumber",
                                                "parInputLevelManual",
                                                "parInputVolume",
                                                "parMaxVolume",
                                                "parCylinderVessel",
                                                "parCheckDistance",
                                                "parSuppressionDistance",
                                                "parStartMappingRecord",
                                                "parPresMapRange",
                                                "parCustTankMap",
                                                "parOffsetOfMeasuredDist",
                                                "parOutputDamping",
                                                "parThresholdMainValue",
                                                "parCurrentOutputMode",
                                                "parFixedCurrentValue",
                                                "par4mAValue",
                                                "par20mAValue",
                                                "parLanguage",
                                                "parBackToHome",
                                                "parFormatDisplay_ft",
                                                "parNoOfDecimals",
                                                "parSeparationCharacter",
                                                "parApplicationParameter",
                                                "parTagNumber",
                                                "parDistanceUnit",
                                                "parMamFilterLength",
                                                "parMamFilterBorder",
                                                "parLowPassFilter",
                                                "parHystereseWidth",
                                                "parEchoLostRampUp",
                                                "parEchoLostRampDown",
                                                "parHKStatistik",
                                                "parFilterBreite",
                                                "parMappingAdder",
                                                "parMappingWidth",
                                                "parMappingAverage",
                                                "parFactoryTdt",
                                                "parFacAdder",
                                                "parFACWidth",
                                                "parRangeFactoryMap",
                                                "parEdgeDetectionMode",
                                                "parEdgeParameter",
                                                "parFirstEchoFactor",
                                                "parFefThreshold",
                                                "parFefNearFactor",
                                                "parFefDistanceNear",
                                                "parFefDistanceFar",
                                                "parFefEdge",
                                                "parDishBottomDetection",
                                                "parAmplLevelBottomDetection",
                                                "parMinLevelBottomDetection",
                                                "parPlausibilityFunction",
                                                "parMaxDeltaPlausibilityFu",
                                                "parUpperAreaPlausibilityFu"};

constexpr std::string_view kStartMappingRecordTriggers[] = {"parStartMappingRecord"};
constexpr std::string_view kStartMappingRecordRefreshed[] = {"parSuppressionDistance", "parPresMapRange",
                                                             "parCustTankMap",         "parRangeFactoryMap",
                                                             "parStartMappingRecord",  "parCheckDistance"};

constexpr std::string_view kCustTankMapTriggers[] = {"parCustTankMap"};
constexpr std::string_view kCustTankMapRefreshed[] = {"parPresMapRange", "parCustTankMap"};

constexpr std::string_view kCheckDistanceTriggers[] = {"parCheckDistance"};
constexpr std::string_view kCheckDistanceRefreshed[] = {"parSuppressionDistance", "parStartMappingRecord"};

constexpr std::string_view kSimulationTriggers[] = {"parSimulation"};
constexpr std::string_view kSimulationRefreshed[] = {"parSimulationValueLevel", "parSimulationValueVolume",
                                                     "parSimulationValueCurrent"};

constexpr std::string_view kCommAddressTriggers[] = {"parCommAddress"};
constexpr std::string_view kCommAddressRefreshed[] = {"parCurrentOutputMode", "par4mAValue", "par20mAValue",
                                                      "parFixedCurrentValue"};

constexpr std::string_view kCurrentOutputModeTriggers[] = {"parCurrentOutputMode"};
constexpr std::string_view kCurrentOutputModeRefreshed[] = {"par4mAValue", "par20mAValue", "parFixedCurrentValue"};

constexpr std::string_view kDaaRdWrValueTriggers[] = {"parDaaIndex1", "parDaaIndex2"};
constexpr std::string_view kDaaRdWrValueRefreshed[] = {"parDaaRdWrValue"};

constexpr std::string_view kCustomerUnitTriggers[] = {"parCustomerUnit"};
constexpr std::string_view kCustomerUnitRefreshed[] = {"parMeasuredValue",         "parInputVolume", "parMaxVolume",
                                                       "parSimulationValueVolume", "par4mAValue",    "par20mAValue"};

constexpr std::string_view kDistanceUnitTriggers[] = {"parDistanceUnit"};
constexpr std::string_view kDistanceUnitRefreshed[] = {"parCustomerUnit",
                                                       "parEmptyCalibration",
                                                       "parFullCalibration",
                                                       "parLevelWithinSafetyDist",
                                                       "parInputLevelHalfAuto",
                                                       "parInputLevelManual",
                                                       "parCylinderVessel",
                                                       "parSuppressionDistance",
                                                       "parPresMapRange",
                                                       "parOffsetOfMeasuredDist",
                                                       "parBlockingDistance",
                                                       "parSimulationValueLevel",
                                                       "parMeasuredDistance",
                                                       "parMeasuredLevel",
                                                       "parRangeFactoryMap",
                                                       "parAbsMaxMessDist",
                                                       "parEditRangeMaxSampleDist",
                                                       "parAntennaExtensionLength",
                                                       "parTubeDiameter",
                                                       "parFilterBreite",
                                                       "parTubeDiameter",
                                                       "parUnfilteredDistance",
                                                       "parHystereseWidth",
                                                       "parEchoLostRampUp",
                                                       "parEchoLostRampDown",
                                                       "parUnfilteredDistanceRaw",
                                                       "parFefDistanceNear",
                                                       "parFefDistanceFar",
                                                       "parMinLevelBottomDetection",
                                                       "parLevelSpeed",
                                                       "parZeroDistance",
                                                       "parInactiveLength",
                                                       "parTotalLength",
                                                       "parPositionOfReferencePulse",
                                                       "parMaxDeltaPlausibilityFu",
                                                       "parUpperAreaPlausibilityFu",
                                                       "parMergingWindow",
                                                       "parMergingEchoDist",
                                                       "parInnovationFiltConstMax",
                                                       "parNoJumpWindowWith"};

constexpr std::string_view kProcessConditionTriggers[] = {"parProcessCondition"};
constexpr std::string_view kProcessConditionRefreshed[] = {"parPlausibilityFunction",
                                                           "parDishBottomDetection",
                                                           "parFirstEchoFactor",
                                                           "parMappingAdder",
                                                           "parFacAdder",
                                                           "parHKStatistik",
                                                           "parFilterBreite",
                                                           "parMamFilterLength",
                                                           "parMamFilterBorder",
                                                           "parOutputDamping",
                                                           "parLowPassFilter",
                                                           "parDetectionWindow",
                                                           "parOperationCode",
                                                           "parOutputOnAlarm",
                                                           "parReactionLostEcho",
                                                           "parLevelWithinSafetyDist"};

constexpr std::string_view kTankShapeTriggers[] = {"parTankShape"};
constexpr std::string_view kTankShapeRefreshed[] = {"parPlausibilityFunction", "parDishBottomDetection",
                                                    "parFirstEchoFactor", "parFefThreshold"};

constexpr std::string_view kDielectricConstantTriggers[] = {"parDielectricConstant"};
constexpr std::string_view kDielectricConstantRefreshed[] = {"parDishBottomDetection", "parMappingAdder",
                                                             "parFacAdder"};

constexpr RefreshRow kRows[] = {
    {"parDistanceUnit_online_refresh", kDistanceUnitOnlineTriggers, kDistanceUnitOnlineRefreshed},
    {"parLevelUllageMode_online_refresh", kLevelUllageModeOnlineTriggers, kLevelUllageModeOnlineRefreshed},
    {"parMamFilterLength_refresh", kMamFilterLengthTriggers, kMamFilterLengthRefreshed},
    {"parMamFilterBorder_refresh", kMamFilterBorderTriggers, kMamFilterBorderRefreshed},
    {"parOperationMode_refresh", kOperationModeTriggers, kOperationModeRefreshed},
    {"parLevelUllageMode_refresh", kLevelUllageModeTriggers, kLevelUllageModeRefreshed},
    {"parLinearisation_refresh", kLinearisationTriggers, kLinearisationRefreshed},
    {"parTableNumber_refresh", kTableNumberTriggers, kTableNumberRefreshed},
    {"parClearLastError_refresh", kClearLastErrorTriggers, kClearLastErrorRefreshed},
    {"parMergingEchoes_refresh", kMergingEchoesTriggers, kMergingEchoesRefreshed},
    {"parReset_refresh", kResetTriggers, kResetRefreshed},
    {"parStartMappingRecord_refresh", kStartMappingRecordTriggers, kStartMappingRecordRefreshed},
    {"parCustTankMap_refresh", kCustTankMapTriggers, kCustTankMapRefreshed},
    {"parCheckDistance_refresh", kCheckDistanceTriggers, kCheckDistanceRefreshed},
    {"parSimulation_refresh", kSimulationTriggers, kSimulationRefreshed},
    {"parCommAddress_refresh", kCommAddressTriggers, kCommAddressRefreshed},
    {"parCurrentOutputMode_refresh", kCurrentOutputModeTriggers, kCurrentOutputModeRefreshed},
    {"parDaaRdWrValue_refresh", kDaaRdWrValueTriggers, kDaaRdWrValueRefreshed},
    {"parCustomerUnit_refresh", kCustomerUnitTriggers, kCustomerUnitRefreshed},
    {"parDistanceUnit_refresh", kDistanceUnitTriggers, kDistanceUnitRefreshed},
    {"parProcessCondition_refresh", kProcessConditionTriggers, kProcessConditionRefreshed},
    {"parTankShape_refresh", kTankShapeTriggers, kTankShapeRefreshed},
    {"parDielectricConstant_refresh", kDielectricConstantTriggers, kDielectricConstantRefreshed},
};

}  // namespace

std::span<const RefreshRow> refreshRows() { return kRows; }

}  // namespace qvr::relations
