// Item arrays: integer indices to items. One row per array, in declaration
// order; each array's elements stand just above the rows, in adding order.
#include "relations/rows.hpp"
#include "variables/catalogue.hpp"

namespace qvr::relations {

namespace {

using host::ItemKind;

constexpr ElementRow kHartVar[] = {
    {.index = 1,
     .item = "device_id",
     .description = "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e."},
};

// The device parameters read and written by index (commands 174 and 175):
// index = the device's parameter number.
constexpr ElementRow kVariableArrayValue[] = {
    {59, "parMeasuredValue"},
    {36, "parTankShape"},
    {202, "parDielectricConstant"},
    {203, "parProcessCondition"},
    {45, "parEmptyCalibration"},
    {62, "parFullCalibration"},
    {83, "parTubeDiameter"},
    {34, "parOutputOnAlarm"},
    {52, "parOutputAtError"},
    {107, "parReactionLostEcho"},
    {122, "parRampInPercentPerMin"},
    {53, "parDelayTimeOnLostEcho"},
    {109, "parLevelWithinSafetyDist"},
    {88, "parInSafetyDistance"},
    {68, "parAcknowledgeAlarm"},
    {46, "parOperationMode"},
    {965, "parDetectionWindow"},
    {126, "parLevelUllageMode"},
    {55, "parLinearisation"},
    {26, "parCustomerUnit"},
    {61, "parTableNumber"},
    {58, "parInputLevelManual"},
    {57, "parInputLevelHalfAuto"},
    {60, "parInputVolume"},
    {56, "parMaxVolume"},
    {121, "parCylinderVessel"},
    {244, "parCheckDistance"},
    {82, "parSuppressionDistance"},
    {110, "parStartMappingRecord"},
    {245, "parPresMapRange"},
    {246, "parCustTankMap"},
    {38, "parEchoQuality"},
    {98, "parOffsetOfMeasuredDist"},
    {42, "parOutputDamping"},
    {47, "parBlockingDistance"},
    {13, "parCommAddress"},
    {14, "parPreambles"},
    {123, "parThresholdMainValue"},
    {450, "parCurrentOutputMode"},
    {207, "parFixedCurrentValue"},
    {33, "parSimulation"},
    {66, "parSimulationValueLevel"},
    {67, "parSimulationValueVolume"},
    {37, "parSimulationValueCurrent"},
    {54, "parCurrentOutput"},
    {451, "par4mAValue"},
    {452, "par20mAValue"},
    {118, "parLanguage"},
    {117, "parBackToHome"},
    {108, "parFormatDisplay_ft"},
    {114, "parNoOfDecimals"},
    {43, "parSeparationCharacter"},
    {127, "parCurrentAmplitude"},
    {211, "parAmplitudeOverSuppression"},
    {205, "parAmplitudeOverFAC"},
    {134, "parUnfilteredDistance"},
    {90, "parCalcEdgeParameter"},
    {135, "parCurrentFirstEchoFactor"},
    {247, "parDeviceName"},
    {193, "parOrderCode"},
    {91, "parMamFilterLength"},
    {92, "parMamFilterBorder"},
    {771, "parFilterConstMin"},
    {772, "parFilterConstMax"},
    {773, "parInnovationFiltConstMax"},
    {95, "parHystereseWidth"},
    {153, "parEchoLostRampUp"},
    {154, "parEchoLostRampDown"},
    {155, "parUnfilteredDistanceRaw"},
    {997, "parFilterBreite"},
    {741, "parHkStatCountPos"},
    {742, "parHkStatCountNeg"},
    {966, "parMergingEchoes"},
    {967, "parMergingWindow"},
    {968, "parMergingEchoDist"},
    {969, "parMergingRatio"},
    {87, "parEnvelopeEnergy"},
    {136, "parMappingAdder"},
    {998, "parMappingWidth"},
    {162, "parMappingAverage"},
    {102, "parFactoryTdt"},
    {140, "parFacAdder"},
    {999, "parFACWidth"},
    {366, "parRangeFactoryMap"},
    {142, "parFactoryMappingValid"},
    {143, "parCustomerMappingValid"},
    {187, "parEdgeDetectionMode"},
    {145, "parEdgeParameter"},
    {148, "parFirstEchoFactor"},
    {171, "parFefThreshold"},
    {172, "parFefNearFactor"},
    {173, "parFefDistanceNear"},
    {174, "parFefDistanceFar"},
    {175, "parFefEdge"},
    {448, "parMaxEchoSN"},
    {150, "parDishBottomDetection"},
    {152, "parAmplLevelBottomDetection"},
    {176, "parMinLevelBottomDetection"},
    {970, "parRangeTankBottomDetection"},
    {920, "parClipDistanceToEmpty"},
    {177, "parLevelSpeed"},
    {40, "parHfModul"},
    {160, "parZeroDistance"},
    {158, "parPositionOfReferencePulse"},
    {159, "parAmplOfReferencePulse"},
    {165, "parAntennaType"},
    {166, "parInactiveLength"},
    {167, "parTotalLength"},
    {85, "parAbsMaxMessDist"},
    {459, "parEditRangeMaxSampleDist"},
    {972, "parDelayTimer"},
    {915, "parEchoFoundDelay"},
    {916, "parEchoLostDelay"},
    {917, "parJumpDelayBase"},
    {918, "parJumpDelaySlope"},
    {919, "parNoJumpWindowWith"},
    {921, "parWeightMode"},
    {197, "parPlausibilityFunction"},
    {199, "parMaxDeltaPlausibilityFu"},
    {200, "parUpperAreaPlausibilityFu"},
    {449, "parWireType"},
    {78, "parDisplayVersion"},
    {186, "parCalculatedCycleTime"},
    {181, "parSwVersion"},
    {204, "parParamVersion"},
    {63, "parDAAdjust4mA"},
    {120, "parDAAdjust20mA"},
    {461, "parDeviceIDNumber"},
    {64, "parDaaIndex1"},
    {65, "parDaaIndex2"},
    {80, "parDaaRdWrValue"},
    {132, "parErrorStateOfAlgorithm"},
    {133, "parStateOfAlgorithm"},
    {2, "parActualError"},
    {3, "parLastError"},
    {111, "parClearLastError"},
    {35, "parReset"},
    {0, "parOperationCode"},
    {44, "parMeasuredDistance"},
    {48, "parMeasuredLevel"},
    {250, "parApplicationParameter"},
    {371, "parTagNumber"},
    {81, "parProtSoftVersionString"},
    {192, "parSerialNumber"},
    {25, "parDistanceUnit"},
    {130, "parDownloadMode"},
    {460, "parAntennaExtensionLength"},
};

// The unit variable of each indexed parameter. Its index set is not that of
// the value array: some parameters have no unit element, some unit elements
// no parameter.
constexpr std::string_view kCustomerUnit = "parCustomerUnit";
constexpr std::string_view kDistanceUnit = "parDistanceUnit";
constexpr std::string_view kNoUnit = "nul_unit";

constexpr ElementRow kVariableArrayUnit[] = {
    {59, kCustomerUnit},  {36, kNoUnit},        {202, kNoUnit},       {203, kNoUnit},       {45, kDistanceUnit},
    {62, kDistanceUnit},  {83, kDistanceUnit},  {34, kNoUnit},        {52, kNoUnit},        {107, kNoUnit},
    {122, kNoUnit},       {53, kNoUnit},        {109, kDistanceUnit}, {88, kNoUnit},        {68, kNoUnit},
    {46, kNoUnit},        {126, kNoUnit},       {55, kNoUnit},        {26, kNoUnit},        {61, kNoUnit},
    {58, kDistanceUnit},  {57, kDistanceUnit},  {60, kDistanceUnit},  {56, kCustomerUnit},  {121, kDistanceUnit},
    {39, kNoUnit},        {244, kNoUnit},       {82, kDistanceUnit},  {110, kNoUnit},       {245, kDistanceUnit},
    {246, kNoUnit},       {38, kNoUnit},        {98, kDistanceUnit},  {42, kNoUnit},        {47, kDistanceUnit},
    {13, kNoUnit},        {14, kNoUnit},        {123, kNoUnit},       {206, kNoUnit},       {207, kNoUnit},
    {33, kNoUnit},        {66, kDistanceUnit},  {67, kCustomerUnit},  {37, kNoUnit},        {54, kNoUnit},
    {451, kCustomerUnit}, {452, kCustomerUnit}, {118, kNoUnit},       {117, kNoUnit},       {108, kNoUnit},
    {114, kNoUnit},       {43, kNoUnit},        {105, kNoUnit},       {127, kNoUnit},       {211, kNoUnit},
    {205, kNoUnit},       {134, kNoUnit},       {90, kNoUnit},        {135, kNoUnit},       {247, kNoUnit},
    {193, kNoUnit},       {91, kNoUnit},        {92, kNoUnit},        {146, kNoUnit},       {95, kDistanceUnit},
    {153, kDistanceUnit}, {154, kDistanceUnit}, {155, kDistanceUnit}, {156, kDistanceUnit}, {157, kDistanceUnit},
    {94, kNoUnit},        {96, kNoUnit},        {87, kNoUnit},        {136, kNoUnit},       {138, kNoUnit},
    {162, kNoUnit},       {102, kNoUnit},       {140, kNoUnit},       {139, kNoUnit},       {366, kDistanceUnit},
    {142, kNoUnit},       {143, kNoUnit},       {187, kNoUnit},       {145, kNoUnit},       {148, kNoUnit},
    {171, kNoUnit},       {172, kNoUnit},       {173, kDistanceUnit}, {174, kDistanceUnit}, {175, kNoUnit},
    {448, kNoUnit},       {150, kNoUnit},       {152, kNoUnit},       {176, kDistanceUnit}, {177, kDistanceUnit},
    {40, kNoUnit},        {160, kDistanceUnit}, {158, kDistanceUnit}, {159, kNoUnit},       {165, kNoUnit},
    {166, kDistanceUnit}, {167, kDistanceUnit}, {85, kDistanceUnit},  {459, kDistanceUnit}, {197, kNoUnit},
    {199, kDistanceUnit}, {200, kDistanceUnit}, {78, kNoUnit},        {449, kNoUnit},       {186, kNoUnit},
    {181, kNoUnit},       {204, kNoUnit},       {63, kNoUnit},        {120, kNoUnit},       {64, kNoUnit},
    {65, kNoUnit},        {80, kNoUnit},        {132, kNoUnit},       {133, kNoUnit},       {2, kNoUnit},
    {3, kNoUnit},         {111, kNoUnit},       {35, kNoUnit},        {0, kNoUnit},         {44, kDistanceUnit},
    {48, kDistanceUnit},  {250, kNoUnit},       {371, kNoUnit},       {81, kNoUnit},        {192, kNoUnit},
    {25, kNoUnit},        {130, kNoUnit},       {460, kDistanceUnit},
};

constexpr ElementRow kFormatTable[] = {
    {0, "format"},
    {88, "format"},
    {89, "format"},
};

// Element 1 is the primary variable as the standard commands see it.
constexpr ElementRow kDynamicVariables[] = {
    {.index = 1,
     .item = "var_collection_level_1",
     .kind = ItemKind::Collection,
     .description = "PV|fr|VP|de|PV|kt|.b.PV.e.",
     .help =
         "Primary Variable- Digital representation that tracks the Analog Output(if it exists) Number 1, under normal "
         "operating modes.|fr|Variable primaire- Représentation numérique qui, dans les modes de fonctionnement "
         "normaux, suit la sortie analogique numéro 1 (si elle existe).|de|Hauptvariable- digitaler Meßwert der den "
         "analogen Ausgang Nr.1 steuert (falls vorhanden), bei normaler Betriebsart.|kt|itizi hennsuu - no-maru "
         "opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no dezitaruhyouzidesu."},
};

// The linearisation table: the editor's arrays index the points from 0, the
// table commands' twins ("_com") from 212.
constexpr std::int32_t kEditorFirstIndex = 0;
constexpr std::int32_t kCommandFirstIndex = 212;

constexpr ArrayRow kRows[] = {
    {.name = "hart_var", .elements = kHartVar},
    {.name = "variable_array_val", .label = "VARIABLE_ARRAY_VALUE", .elements = kVariableArrayValue},
    {.name = "variable_array_unit", .label = "VARIABLE_ARRAY_UNIT", .elements = kVariableArrayUnit},
    {.name = "format_table", .label = "FORMAT_TABLE", .elements = kFormatTable},
    {.name = "dynamic_variables", .elements = kDynamicVariables},
    {.name = "XValue_00_00", .points = {kEditorFirstIndex, variables::kLevelFamily}},
    {.name = "XValue_00_00_com", .points = {kCommandFirstIndex, variables::kLevelFamily}},
    {.name = "YValue_00_00", .points = {kEditorFirstIndex, variables::kVolumeFamily}},
    {.name = "YValue_00_00_com", .points = {kCommandFirstIndex, variables::kVolumeFamily}},
};

}  // namespace

std::span<const ArrayRow> arrayRows() { return kRows; }

}  // namespace qvr::relations
