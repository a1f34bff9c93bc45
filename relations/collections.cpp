// Collections: member names to items. One row per collection, in
// declaration order; each collection's members stand just above the rows, in
// adding order. The collections named "Linearisation..." form the tree
// through which the host's table editor finds the table's menu, methods,
// arrays and variables: four roots, each reaching table channel 00 by the
// member "DDLin_00".
#include "relations/rows.hpp"

namespace qvr::relations {

namespace {

using host::ItemKind;

// Members with no .kind take MemberRow's default kind; here TAG and ADDRESSNr map to plain items.
constexpr MemberRow kDtmData[] = {
    {.name = "TAG", .item = "tag"},
    {.name = "ADDRESSNr", .item = "polling_address"},
};

// Descriptions hold a default text followed by pairs of a language code and a text, all split by
// '|'; for example "fr|Unité phys" is the French pair.
constexpr MemberRow kMeasValUnit[] = {
    {.name = "Units", .item = "parCustomerUnit", .description = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {.name = "VALUE", .item = "parMeasuredValue"},
};

// The primary variable as the standard HART commands see it. Both range
// values map to the placeholder variable dummy_float.
constexpr MemberRow kVarCollectionLevel1[] = {
    {.name = "DIGITAL_UNITS", .item = "parCustomerUnit", .description = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
    {.name = "DIGITAL_VALUE", .item = "parMeasuredValue"},
    {.name = "ANALOG_VALUE", .item = "parCurrentOutput", .description = "AO|fr|AO|de|Analogausgang|kt|.b.AO.e."},
    {.name = "PERCENT_RANGE", .item = "percent_range", .description = "%-RANGE"},
    {.name = "SENSOR_UNITS",
     .item = "parDistanceUnit",
     .description = "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
    {.name = "UPPER_SENSOR_LIMIT",
     .item = "sensor_upper_limit",
     .description = "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
    {.name = "LOWER_SENSOR_LIMIT",
     .item = "sensor_lower_limit",
     .description = "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
    {.name = "MINIMUM_SPAN",
     .item = "sensor_minimum_span",
     .description = "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"},
    {.name = "SENSOR_SERIAL_NUMBER",
     .item = "sensor_serial_number",
     .description = "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e."},
    {.name = "ALARM_CODE",
     .item = "parOutputOnAlarm",
     .description = "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
    {.name = "TRANSFER_FUNCTION",
     .item = "output_transfer_function",
     .description = "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
    {.name = "RANGE_UNITS",
     .item = "parCustomerUnit",
     .description = "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
    {.name = "UPPER_RANGE_VALUE", .item = "dummy_float", .description = "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
    {.name = "LOWER_RANGE_VALUE", .item = "dummy_float", .description = "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
    {.name = "DAMPING_VALUE", .item = "parOutputDamping", .description = "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
};

// Unlike the other descriptions, this one starts with '|', so its default text is empty and every
// text comes as a code/text pair, beginning with "en".
constexpr MemberRow kColLinearisation[] = {
    {.name = "Linearisation",
     .item = "parLinearisation",
     .description =
         "|en|linearisation|de|Linearisierung|fr|Linéarisation|es|Linearisierung|it|Linearizzazione|nl|linearisatie"},
};

// The first of the four roots. Each has one member, DDLin_00, naming the channel 00 collection of
// its branch. The menu path runs LinearisationMenus → LinMenu_00 → LinMenu_00_00.
constexpr MemberRow kLinearisationMenus[] = {{.name = "DDLin_00", .item = "LinMenu_00", .kind = ItemKind::Collection}};
// Methods root; its path is LinearisationMethods → LinearisationMethods_00 →
// LinearisationMethods_00_00, which holds the two table methods.
constexpr MemberRow kLinearisationMethods[] = {
    {.name = "DDLin_00", .item = "LinearisationMethods_00", .kind = ItemKind::Collection}};
// Tables root; this path is one level shorter, since LinearisationArray_00 holds the item arrays
// directly.
constexpr MemberRow kLinearisationTables[] = {
    {.name = "DDLin_00", .item = "LinearisationArray_00", .kind = ItemKind::Collection}};
// Variables root; its path ends at LinearisationVariables_00_00, which holds the table's
// variables.
constexpr MemberRow kLinearisationVariables[] = {
    {.name = "DDLin_00", .item = "LinearisationVariables_00", .kind = ItemKind::Collection}};

// The X and Y value arrays of channel 00's table, the leaves of the tables branch. Both member
// names end in "_00".
constexpr MemberRow kLinearisationArray00[] = {
    {.name = "DDLin_XValArr_00", .item = "XValue_00_00", .kind = ItemKind::ItemArray},
    {.name = "DDLin_YValArr_00", .item = "YValue_00_00", .kind = ItemKind::ItemArray},
};

// Middle level of the methods branch; it repeats the member name DDLin_00 to reach the next level.
constexpr MemberRow kLinearisationMethods00[] = {
    {.name = "DDLin_00", .item = "LinearisationMethods_00_00", .kind = ItemKind::Collection}};
constexpr MemberRow kLinearisationVariables00[] = {
    {.name = "DDLin_00", .item = "LinearisationVariables_00_00", .kind = ItemKind::Collection}};
// The menu branch ends here in a Menu item, not a further collection.
constexpr MemberRow kLinMenu00[] = {{.name = "DDLin_00", .item = "LinMenu_00_00", .kind = ItemKind::Menu}};

// Write-to-device and read-from-device methods for the table; two members, each of kind Method.
constexpr MemberRow kLinearisationMethods0000[] = {
    {.name = "DDLin_WriteTable", .item = "WriteTableToDevice_StdLin", .kind = ItemKind::Method},
    {.name = "DDLin_ReadTable", .item = "ReadTableFromDevice_StdLin", .kind = ItemKind::Method},
};

// The table's status, unit and identity variables; availability and status
// callback are one variable.
constexpr MemberRow kLinearisationVariables0000[] = {
    {.name = "DDLin_StatusCB", .item = "StatusCallback_StdLin"},
    {.name = "DDLin_Availability", .item = "StatusCallback_StdLin"},
    {.name = "DDLin_ProgressCB", .item = "ProgressCallback_StdLin"},
    {.name = "DDLin_TypeX", .item = "LinTypeX_StdLin"},
    {.name = "DDLin_TypeY", .item = "LinTypeY_StdLin"},
    {.name = "DDLin_TankList", .item = "LinTankList_StdLin"},
    {.name = "DDLin_OutputUnit", .item = "parLocalCustomerUnit_StdLin"},
    {.name = "DDLin_TableDisplayType", .item = "TableDisplayType"},
    {.name = "DD_KepDeviceType", .item = "KepDeviceType"},
    {.name = "DD_KepDeviceVersion", .item = "KepDeviceVersion"},
    {.name = "DD_KepDeviceNameShort", .item = "KepDeviceNameShort"},
    {.name = "DD_KepDeviceNameLong", .item = "KepDeviceNameLong"},
    {.name = "DD_KepDeviceTableID", .item = "LinTable"},
    {.name = "DD_KepDeviceChannelID", .item = "KepChannelID_StdLin"},
    {.name = "DDLin_InputUnit", .item = "parDistanceUnit"},
    {.name = "DD_DeviceState", .item = "parActualError"},
    {.name = "DD_Tag", .item = "parTagNumber"},
    {.name = "DD_OrderCode", .item = "parOrderCode"},
    {.name = "DD_DeviceAddress", .item = "parCommAddress"},
    {.name = "DD_DeviceSerialNumber", .item = "parSerialNumber"},
};

// Declaration order of the collections; collectionNames() and writeCollection() take positions
// from this array, so inserting or reordering rows shifts them. Each member of kind Collection
// above names one of these rows; for example LinMenu_00 is row 11. Rows with no .label leave the
// label to the CollectionRow default. As the note on this file says, each collection's member
// arrays are defined above this table.
constexpr CollectionRow kRows[] = {
    {.name = "DTMData", .members = kDtmData},
    {.name = "meas_val_unit", .label = "MEAS_VAL_UNIT", .members = kMeasValUnit},
    {.name = "var_collection_level_1",
     .label = "Lvl|fr|Niveau|de|Füllstand|kt|reberu",
     .members = kVarCollectionLevel1},
    {.name = "col_Linearisation", .members = kColLinearisation},
    {.name = "LinearisationMenus", .members = kLinearisationMenus},
    {.name = "LinearisationMethods", .members = kLinearisationMethods},
    {.name = "LinearisationTables", .members = kLinearisationTables},
    {.name = "LinearisationVariables", .members = kLinearisationVariables},
    {.name = "LinearisationArray_00", .members = kLinearisationArray00},
    {.name = "LinearisationMethods_00", .members = kLinearisationMethods00},
    {.name = "LinearisationVariables_00", .members = kLinearisationVariables00},
    {.name = "LinMenu_00", .members = kLinMenu00},
    {.name = "LinearisationMethods_00_00", .members = kLinearisationMethods0000},
    {.name = "LinearisationVariables_00_00", .label = "Lin-Variables", .members = kLinearisationVariables0000},
};

}  // namespace

// The span views the static constexpr array, so it stays valid for the program's whole run and may
// be held by callers.
std::span<const CollectionRow> collectionRows() { return kRows; }

}  // namespace qvr::relations
