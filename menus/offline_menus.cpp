// The offline menu tree under offline_root_menu: the offline copies of the
// group menus and service levels. They differ from their online twins in
// which entries are read-only (on a stored configuration most service and
// setup values are shown, not edited) and in a few entries. One row per menu,
// in declaration order.
#include "menus/catalogue.hpp"
#include "menus/conditions.hpp"

namespace qvr::menus {

namespace {

// CALIBRATION_OFFLINE
constexpr Entry kCalibrationOffline[] = {
    var("parMeasuredValue"),          var("parProtSoftVersionString", L),
    var("parTagNumber", L),           var("parDeviceName", L),
    var("parOrderCode", R),           var("parTankShape", L),
    var("parDielectricConstant", L),  var("parProcessCondition", L),
    var("parEmptyCalibration", L),    var("parFullCalibration", L),
    var("parTubeDiameter", L),        var("parCheckDistance", R),
    var("parSuppressionDistance", R), var("parStartMappingRecord", R),
};

// SAFETY_SETTINGS_OFFLINE
constexpr Entry kSafetySettingsOffline[] = {
    var("parOutputOnAlarm", L),
    var("parOutputAtError", L),
    var("parReactionLostEcho", L),
    var("parRampInPercentPerMin", L),
    var("parDelayTimeOnLostEcho", L),
    var("parLevelWithinSafetyDist", L),
    var("parInSafetyDistance", L),
    var("parAcknowledgeAlarm", R),
    var("parOperationMode", readOnlyWhen(readOnlyCode)),
};

// LINEARISATION_OFFLINE
constexpr Entry kLinearisationOffline[] = {
    var("parLevelUllageMode", L),  var("parLinearisation", L),
    var("parCustomerUnit", L),     var("parTableNumber", R),
    var("parInputLevelManual", R), var("parInputLevelHalfAuto", L),
    var("parInputVolume", R),      var("parMaxVolume", L),
    var("parCylinderVessel", L),   member("col_Linearisation", "Linearisation"),
};

// EXTENDED_CALIBRATION_OFFLINE
constexpr Entry kExtendedCalibrationOffline[] = {
    var("parCheckDistance", R),
    var("parSuppressionDistance", R),
    var("parStartMappingRecord", R),
    var("parPresMapRange", L),
    var("parCustTankMap", L),
    var("parEchoQuality", L),
    var("parOffsetOfMeasuredDist", L),
    var("parMeasuredDistance", L),
    var("parOutputDamping", L),
    var("parBlockingDistance", L),
    var("parAntennaExtensionLength", L),
};

// OUTPUT_OFFLINE
constexpr Entry kOutputOffline[] = {
    var("parCommAddress", R),
    var("parPreambles", L),
    var("parThresholdMainValue", L),
    var("parCurrentOutputMode", L),
    var("parFixedCurrentValue", L),
    var("parCurrentOutput", L),
    var("par4mAValue", L),
    var("par20mAValue", L),
    var("parSimulation", R),
    var("parSimulationValueLevel", R),
    var("parSimulationValueVolume", R),
    var("parSimulationValueCurrent", R),
};

// DISPLAY_OFFLINE
constexpr Entry kDisplayOffline[] = {
    var("parLanguage", L),     var("parBackToHome", L),          var("parFormatDisplay_ft", L),
    var("parNoOfDecimals", L), var("parSeparationCharacter", L),
};

// SERVICE_MENU_OFFLINE
constexpr Entry kServiceMenuOffline[] = {
    menu("service_lv_0_OFFLINE"),  menu("service_lv_1_OFFLINE"),  menu("service_lv_2_OFFLINE"),
    menu("service_lv_3_OFFLINE"),  menu("service_lv_4_OFFLINE"),  menu("service_lv_5_OFFLINE"),
    menu("service_lv_6_OFFLINE"),  menu("service_lv_7_OFFLINE"),  menu("service_lv_8_OFFLINE"),
    menu("service_lv_9_OFFLINE"),  menu("service_lv_12_OFFLINE"), menu("service_lv_13_OFFLINE"),
    menu("service_lv_15_OFFLINE"),
};

// service_lv_0_OFFLINE
constexpr Entry kServiceLv0Offline[] = {
    var("parCurrentAmplitude", R),  var("parAmplitudeOverSuppression", R),
    var("parAmplitudeOverFAC", R),  var("parUnfilteredDistance", R),
    var("parCalcEdgeParameter", R), var("parCurrentFirstEchoFactor", R),
    var("parDeviceName", R),        var("parOrderCode", R),
};

// service_lv_1_OFFLINE
constexpr Entry kServiceLv1Offline[] = {
    var("parMamFilterLength", R), var("parMamFilterBorder", R),        var("parFilterConstMin", R),
    var("parFilterConstMax", R),  var("parInnovationFiltConstMax", R), var("parHystereseWidth", R),
    var("parEchoLostRampUp", R),  var("parEchoLostRampDown", R),       var("parUnfilteredDistanceRaw", R),
};

// service_lv_2_OFFLINE
constexpr Entry kServiceLv2Offline[] = {
    var("parFilterBreite", R),  var("parHkStatCountPos", R),  var("parHkStatCountNeg", R), var("parMergingEchoes", R),
    var("parMergingWindow", R), var("parMergingEchoDist", R), var("parMergingRatio", R),   var("parEnvelopeEnergy", R),
};

// service_lv_3_OFFLINE
constexpr Entry kServiceLv3Offline[] = {
    var("parMappingAdder", R),
    var("parMappingWidth", R),
    var("parMappingAverage", R),
    var("parFactoryTdt", R),
    var("parFacAdder", R),
    var("parFACWidth", R),
    var("parRangeFactoryMap", R),
    var("parFactoryMappingValid", R),
    var("parCustomerMappingValid", R),
};

// service_lv_4_OFFLINE
constexpr Entry kServiceLv4Offline[] = {
    var("parEdgeDetectionMode", R),
    var("parEdgeParameter", R),
    var("parCalcEdgeParameter", R),
};

// service_lv_5_OFFLINE
constexpr Entry kServiceLv5Offline[] = {
    var("parFirstEchoFactor", R), var("parFefThreshold", R),           var("parFefNearFactor", R),
    var("parFefDistanceNear", R), var("parFefDistanceFar", R),         var("parFefEdge", R),
    var("parMaxEchoSN", R),       var("parCurrentFirstEchoFactor", R),
};

// service_lv_6_OFFLINE
constexpr Entry kServiceLv6Offline[] = {
    var("parDishBottomDetection", R),      var("parAmplLevelBottomDetection", R), var("parMinLevelBottomDetection", R),
    var("parRangeTankBottomDetection", R), var("parClipDistanceToEmpty", R),      var("parLevelSpeed", R),
};

// service_lv_7_OFFLINE
constexpr Entry kServiceLv7Offline[] = {
    var("parHfModul", R),
    var("parZeroDistance", R),
    var("parPositionOfReferencePulse", R),
    var("parAmplOfReferencePulse", R),
};

// service_lv_8_OFFLINE
constexpr Entry kServiceLv8Offline[] = {
    var("parAntennaType", R),
    var("parInactiveLength", R),
    var("parTotalLength", R),
    var("parAbsMaxMessDist_displayed", R).shownWhen(serviceParameterShown),
    var("parEditRangeMaxSampleDist", R),
};

// service_lv_9_OFFLINE
constexpr Entry kServiceLv9Offline[] = {
    var("parDelayTimer", R),     var("parEchoFoundDelay", R),   var("parEchoLostDelay", R), var("parJumpDelayBase", R),
    var("parJumpDelaySlope", R), var("parNoJumpWindowWith", R), var("parWeightMode", R),
};

// service_lv_12_OFFLINE
constexpr Entry kServiceLv12Offline[] = {
    var("parPlausibilityFunction", R),
    var("parMaxDeltaPlausibilityFu", R),
    var("parUpperAreaPlausibilityFu", R),
    var("parWireType", R),
    var("parDisplayVersion", R),
    var("parCalculatedCycleTime", R),
    var("parSwVersion", R),
    var("parParamVersion", R),
};

// service_lv_13_OFFLINE
constexpr Entry kServiceLv13Offline[] = {
    var("parDAAdjust4mA", R),
    var("parDAAdjust20mA", R),
    var("parDeviceIDNumber", R),
};

// service_lv_15_OFFLINE
constexpr Entry kServiceLv15Offline[] = {
    var("parDaaIndex1", R),        var("parDaaIndex2", R),
    var("parDaaRdWrValue", R),     var("parErrorStateOfAlgorithm", R),
    var("parStateOfAlgorithm", R),
};

// OPERATING_PARAMETER_OFFLINE
constexpr Entry kOperatingParameterOffline[] = {
    var("parActualError", L),      var("parLastError", L),
    var("parClearLastError", L),   var("parOperationCodeOffP"),
    var("parMeasuredDistance", L), var("parMeasuredLevel", L),
    var("parDetectionWindow", L),  var("parApplicationParameter", L),
};

// SYSTEM_PARAMETER_OFFLINE
constexpr Entry kSystemParameterOffline[] = {
    var("parTagNumber", L),
    var("parProtSoftVersionString", L),
    var("parSerialNumber", L),
    var("parDistanceUnit", L),
};

// offline_root_menu
constexpr Entry kOfflineRootMenu[] = {
    menu("OfflineMenuDTM"),
    menu("device_data"),
};

// OfflineMenuDTM
constexpr Entry kOfflineMenuDTM[] = {
    menu("CALIBRATION_OFFLINE"),
    menu("SAFETY_SETTINGS_OFFLINE"),
    menu("LINEARISATION_OFFLINE"),
    menu("EXTENDED_CALIBRATION_OFFLINE"),
    menu("OUTPUT_OFFLINE"),
    menu("DISPLAY_OFFLINE"),
    menu("OPERATING_PARAMETER_OFFLINE"),
    menu("SYSTEM_PARAMETER_OFFLINE"),
    menu("SERVICE_MENU_OFFLINE").shownWhen(offlineServiceMenuShown),
};

constexpr MenuRow kRows[] = {
    {"CALIBRATION_OFFLINE",
     "|en|basic setup|de|Grundabgleich|fr|Etalonnage base|es|ajustes básicos|it|Calibrazione base|nl|basisinstelling",
     kCalibrationOffline},
    {"SAFETY_SETTINGS_OFFLINE",
     "|en|safety settings|de|Sicherheitseinst.|fr|Réglages sécurité|es|ajustes de fáb.|it|imp. "
     "sicurezza|nl|veiligheidsinst.",
     kSafetySettingsOffline},
    {"LINEARISATION_OFFLINE",
     "|en|linearisation|de|Linearisierung|fr|Linéarisation|es|linearización|it|Linearizzazione|nl|linearisering",
     kLinearisationOffline},
    {"EXTENDED_CALIBRATION_OFFLINE",
     "|en|extended calibr.|de|erweit. Abgleich|fr|Etalonnage étendu|es|calib. extendida|it|Altre "
     "calibr.|nl|uitgebreide kalib",
     kExtendedCalibrationOffline},
    {"OUTPUT_OFFLINE", "|en|output|de|Ausgang|fr|Sortie|es|salida|it|Uscita|nl|uitgang", kOutputOffline},
    {"DISPLAY_OFFLINE", "|en|display|de|Anzeige|fr|Affichage|es|visualizador|it|Indicatore|nl|display",
     kDisplayOffline},
    {"SERVICE_MENU_OFFLINE", "|en|service|de|Service|fr|Service|es|servicio|it|Service|nl|service",
     kServiceMenuOffline},
    {"service_lv_0_OFFLINE", "|en|info|de|Info|fr|info|es|info|it|info|nl|informatie", kServiceLv0Offline},
    {"service_lv_1_OFFLINE", "|en|distance", kServiceLv1Offline},
    {"service_lv_2_OFFLINE", "|en|envelope", kServiceLv2Offline},
    {"service_lv_3_OFFLINE", "|en|mapping", kServiceLv3Offline},
    {"service_lv_4_OFFLINE", "|en|edge", kServiceLv4Offline},
    {"service_lv_5_OFFLINE", "|en|first echo", kServiceLv5Offline},
    {"service_lv_6_OFFLINE", "|en|tank bottom", kServiceLv6Offline},
    {"service_lv_7_OFFLINE", "|en|module", kServiceLv7Offline},
    {"service_lv_8_OFFLINE", "|en|antenna table", kServiceLv8Offline},
    {"service_lv_9_OFFLINE", "|en|algorithm 1", kServiceLv9Offline},
    {"service_lv_12_OFFLINE", "|en|system 1", kServiceLv12Offline},
    {"service_lv_13_OFFLINE", "|en|system 2", kServiceLv13Offline},
    {"service_lv_15_OFFLINE", "|en|debug", kServiceLv15Offline},
    {"OPERATING_PARAMETER_OFFLINE",
     "|en|diagnostics|de|Diagnose|fr|Diagnostic|es|diagnósticos|it|Param. operativi|nl|diagnose",
     kOperatingParameterOffline},
    {"SYSTEM_PARAMETER_OFFLINE",
     "|en|system parameters|de|System Parameter|fr|Paramètre système|es|parám sistema|it|Param. di "
     "sistema|nl|systeemparameter",
     kSystemParameterOffline},
    {"offline_root_menu", "Offline", kOfflineRootMenu},
    {"OfflineMenuDTM", "|en|Matrix group sel.     |de|Matrixgruppenausw.  ", kOfflineMenuDTM},
};

}  // namespace

std::span<const MenuRow> offlineRows() { return kRows; }

}  // namespace qvr::menus
