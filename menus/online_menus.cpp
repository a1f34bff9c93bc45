// The online menu tree under root_menu: the group menus of the device
// parameters, the service menu with its levels, matrix_parameters and
// device_data. One row per menu, in declaration order. Entries marked L are
// read-only in WHG mode, R always.
#include "menus/catalogue.hpp"
#include "menus/conditions.hpp"

namespace qvr::menus {

namespace {

// CALIBRATION
constexpr Entry kCalibration[] = {
    var("parMeasuredValue").shownWhen(printing),
    var("parProtSoftVersionString", L),
    var("parTagNumber", L),
    var("parDeviceName", L),
    var("parOrderCode", R),
    var("parTankShape", L),
    var("parDielectricConstant", L),
    var("parProcessCondition", L),
    var("parEmptyCalibration", L),
    var("parFullCalibration", L),
    var("parTubeDiameter", L),
    var("parCheckDistance", L),
    var("parSuppressionDistance", L),
    var("parStartMappingRecord", L),
};

// SAFETY_SETTINGS
constexpr Entry kSafetySettings[] = {
    var("parOutputOnAlarm", L),
    var("parOutputAtError", L),
    var("parReactionLostEcho", L),
    var("parRampInPercentPerMin", L),
    var("parDelayTimeOnLostEcho", L),
    var("parLevelWithinSafetyDist", L),
    var("parInSafetyDistance", L),
    var("parAcknowledgeAlarm", readOnlyWhen(readOnlyCode)),
    var("parOperationMode", readOnlyWhen(readOnlyCode)),
};

// LINEARISATION
constexpr Entry kLinearisation[] = {
    var("parLevelUllageMode", L),  var("parLinearisation", L),
    var("parCustomerUnit", L),     var("parTableNumber", L),
    var("parInputLevelManual", L), var("parInputLevelHalfAuto", L),
    var("parInputVolume", L),      var("parMaxVolume", L),
    var("parCylinderVessel", L),   member("col_Linearisation", "Linearisation"),
};

// EXTENDED_CALIBRATION
constexpr Entry kExtendedCalibration[] = {
    var("parCheckDistance", L),
    var("parSuppressionDistance", L),
    var("parStartMappingRecord", L),
    var("parPresMapRange", L),
    var("parCustTankMap", L),
    var("parEchoQuality", L),
    var("parOffsetOfMeasuredDist", L),
    var("parMeasuredDistance", L),
    var("parOutputDamping", L),
    var("parBlockingDistance", L),
    var("parAntennaExtensionLength", L),
};

// OUTPUT
constexpr Entry kOutput[] = {
    var("parCommAddress", L),
    var("parPreambles", L),
    var("parThresholdMainValue", L),
    var("parCurrentOutputMode", L),
    var("parFixedCurrentValue", L),
    var("parCurrentOutput", L),
    var("par4mAValue", L),
    var("par20mAValue", L),
    var("parSimulation", L),
    var("parSimulationValueLevel", L),
    var("parSimulationValueVolume", L),
    var("parSimulationValueCurrent", L),
};

// DISPLAY
constexpr Entry kDisplay[] = {
    var("parLanguage", L),     var("parBackToHome", L),          var("parFormatDisplay_ft", L),
    var("parNoOfDecimals", L), var("parSeparationCharacter", L),
};

// SERVICE_MENU
constexpr Entry kServiceMenu[] = {
    menu("service_lv_0"),  menu("service_lv_1"),  menu("service_lv_2"),  menu("service_lv_3"), menu("service_lv_4"),
    menu("service_lv_5"),  menu("service_lv_6"),  menu("service_lv_7"),  menu("service_lv_8"), menu("service_lv_9"),
    menu("service_lv_12"), menu("service_lv_13"), menu("service_lv_15"),
};

// service_lv_0
constexpr Entry kServiceLv0[] = {
    var("parCurrentAmplitude", L),  var("parAmplitudeOverSuppression", L),
    var("parAmplitudeOverFAC", L),  var("parUnfilteredDistance", L),
    var("parCalcEdgeParameter", L), var("parCurrentFirstEchoFactor", L),
    var("parDeviceName", L),        var("parOrderCode", L),
};

// service_lv_1
constexpr Entry kServiceLv1[] = {
    var("parMamFilterLength", L), var("parMamFilterBorder", L),        var("parFilterConstMin", L),
    var("parFilterConstMax", L),  var("parInnovationFiltConstMax", L), var("parHystereseWidth", L),
    var("parEchoLostRampUp", L),  var("parEchoLostRampDown", L),       var("parUnfilteredDistanceRaw", L),
};

// service_lv_2
constexpr Entry kServiceLv2[] = {
    var("parFilterBreite", L),  var("parHkStatCountPos", L),  var("parHkStatCountNeg", L), var("parMergingEchoes", L),
    var("parMergingWindow", L), var("parMergingEchoDist", L), var("parMergingRatio", L),   var("parEnvelopeEnergy", L),
};

// service_lv_3
constexpr Entry kServiceLv3[] = {
    var("parMappingAdder", L),
    var("parMappingWidth", L),
    var("parMappingAverage", L),
    var("parFactoryTdt", L),
    var("parFacAdder", L),
    var("parFACWidth", L),
    var("parRangeFactoryMap", L),
    var("parFactoryMappingValid", L),
    var("parCustomerMappingValid", L),
};

// service_lv_4
constexpr Entry kServiceLv4[] = {
    var("parEdgeDetectionMode", L),
    var("parEdgeParameter", L),
    var("parCalcEdgeParameter", L),
};

// service_lv_5
constexpr Entry kServiceLv5[] = {
    var("parFirstEchoFactor", L), var("parFefThreshold", L),           var("parFefNearFactor", L),
    var("parFefDistanceNear", L), var("parFefDistanceFar", L),         var("parFefEdge", L),
    var("parMaxEchoSN", L),       var("parCurrentFirstEchoFactor", L),
};

// service_lv_6
constexpr Entry kServiceLv6[] = {
    var("parDishBottomDetection", L),      var("parAmplLevelBottomDetection", L), var("parMinLevelBottomDetection", L),
    var("parRangeTankBottomDetection", L), var("parClipDistanceToEmpty", L),      var("parLevelSpeed", L),
};

// service_lv_7
constexpr Entry kServiceLv7[] = {
    var("parHfModul", L),
    var("parZeroDistance", L),
    var("parPositionOfReferencePulse", L),
    var("parAmplOfReferencePulse", L),
};

// service_lv_8
constexpr Entry kServiceLv8[] = {
    var("parAntennaType", L),
    var("parInactiveLength", L),
    var("parTotalLength", L),
    var("parAbsMaxMessDist_displayed", L),
    var("parEditRangeMaxSampleDist", L),
};

// service_lv_9
constexpr Entry kServiceLv9[] = {
    var("parDelayTimer", L),     var("parEchoFoundDelay", L),   var("parEchoLostDelay", L), var("parJumpDelayBase", L),
    var("parJumpDelaySlope", L), var("parNoJumpWindowWith", L), var("parWeightMode", L),
};

// service_lv_12
constexpr Entry kServiceLv12[] = {
    var("parPlausibilityFunction", L),
    var("parMaxDeltaPlausibilityFu", L),
    var("parUpperAreaPlausibilityFu", L),
    var("parWireType", L),
    var("parDisplayVersion", L),
    var("parCalculatedCycleTime", L),
    var("parSwVersion", L),
    var("parParamVersion", L),
};

// service_lv_13
constexpr Entry kServiceLv13[] = {
    var("parDAAdjust4mA", L),
    var("parDAAdjust20mA", L),
    var("parDeviceIDNumber", L),
};

// service_lv_15
constexpr Entry kServiceLv15[] = {
    var("parDaaIndex1", L),        var("parDaaIndex2", L),
    var("parDaaRdWrValue", L),     var("parErrorStateOfAlgorithm", L),
    var("parStateOfAlgorithm", L),
};

// OPERATING_PARAMETER
constexpr Entry kOperatingParameter[] = {
    var("parActualError").shownWhen(printing),
    var("parLastError", L),
    var("parClearLastError", L),
    var("parReset", L),
    var("parOperationCode", readOnlyWhen(whgModeOrReadOnlyCode)),
    var("parMeasuredDistance", L),
    var("parMeasuredLevel", L),
    var("parDetectionWindow", L),
    var("parApplicationParameter", L),
};

// SYSTEM_PARAMETER
constexpr Entry kSystemParameter[] = {
    var("parTagNumber", L),
    var("parProtSoftVersionString", L),
    var("parSerialNumber", L),
    var("parDistanceUnit", L),
};

// matrix_parameters
constexpr Entry kMatrixParameters[] = {
    menu("CALIBRATION"),          menu("SAFETY_SETTINGS"),  menu("LINEARISATION"),
    menu("EXTENDED_CALIBRATION"), menu("OUTPUT"),           menu("DISPLAY"),
    menu("OPERATING_PARAMETER"),  menu("SYSTEM_PARAMETER"), menu("SERVICE_MENU").shownWhen(serviceMenuShown),
};

// device_data
constexpr Entry kDeviceData[] = {
    var("descriptor", L),
    var("message", L),
    var("date", L),
    // The device identifier, element 1 of hart_var.
    element("hart_var", 1, L, {.lineReadOnly = 710, .lineOtherwise = 724, .column = 18}),
    var("write_protect", L),
    var("universal_revision", L),
    var("transmitter_revision", L),
    var("software_revision", L),
    var("hardware_revision", L),
};

// root_menu
constexpr Entry kRootMenu[] = {
    menu("matrix_parameters"),
    menu("device_data"),
};

constexpr MenuRow kRows[] = {
    {"CALIBRATION",
     "|en|basic setup|de|Grundabgleich|fr|Etalonnage base|es|ajustes básicos|it|Calibrazione base|nl|basisinstelling",
     kCalibration},
    {"SAFETY_SETTINGS",
     "|en|safety settings|de|Sicherheitseinst.|fr|Réglages sécurité|es|ajustes de fáb.|it|imp. "
     "sicurezza|nl|veiligheidsinst.",
     kSafetySettings},
    {"LINEARISATION",
     "|en|linearisation|de|Linearisierung|fr|Linéarisation|es|linearización|it|Linearizzazione|nl|linearisering",
     kLinearisation},
    {"EXTENDED_CALIBRATION",
     "|en|extended calibr.|de|erweit. Abgleich|fr|Etalonnage étendu|es|calib. extendida|it|Altre "
     "calibr.|nl|uitgebreide kalib",
     kExtendedCalibration},
    {"OUTPUT", "|en|output|de|Ausgang|fr|Sortie|es|salida|it|Uscita|nl|uitgang", kOutput},
    {"DISPLAY", "|en|display|de|Anzeige|fr|Affichage|es|visualizador|it|Indicatore|nl|display", kDisplay},
    {"SERVICE_MENU", "|en|service|de|Service|fr|Service|es|servicio|it|Service|nl|service", kServiceMenu},
    {"service_lv_0", "|en|info|de|Info|fr|info|es|info|it|info|nl|informatie", kServiceLv0},
    {"service_lv_1", "|en|distance", kServiceLv1},
    {"service_lv_2", "|en|envelope", kServiceLv2},
    {"service_lv_3", "|en|mapping", kServiceLv3},
    {"service_lv_4", "|en|edge", kServiceLv4},
    {"service_lv_5", "|en|first echo", kServiceLv5},
    {"service_lv_6", "|en|tank bottom", kServiceLv6},
    {"service_lv_7", "|en|module", kServiceLv7},
    {"service_lv_8", "|en|antenna table", kServiceLv8},
    {"service_lv_9", "|en|algorithm 1", kServiceLv9},
    {"service_lv_12", "|en|system 1", kServiceLv12},
    {"service_lv_13", "|en|system 2", kServiceLv13},
    {"service_lv_15", "|en|debug", kServiceLv15},
    {"OPERATING_PARAMETER", "|en|diagnostics|de|Diagnose|fr|Diagnostic|es|diagnósticos|it|Param. operativi|nl|diagnose",
     kOperatingParameter},
    {"SYSTEM_PARAMETER",
     "|en|system parameters|de|System Parameter|fr|Paramètre système|es|parám sistema|it|Param. di "
     "sistema|nl|systeemparameter",
     kSystemParameter},
    {"matrix_parameters", "|en|Matrix group sel.     |de|Matrixgruppenausw.  ", kMatrixParameters},
    {"device_data", "|en|Device data   |de|Gerätedaten         ", kDeviceData},
    {"root_menu", "Online", kRootMenu},
};

}  // namespace

std::span<const MenuRow> onlineRows() { return kRows; }

}  // namespace qvr::menus
