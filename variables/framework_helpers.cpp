// Framework and helper variables: index variables of the commands and
// methods, download state and abort reason, access-code and operation-mode
// copies, the print switch, the picture validity carriers, the device type
// and the hidden display flag. One row per variable, in declaration order.
#include "variables/device_rules.hpp"
#include "variables/groups.hpp"

namespace qvr::variables {

namespace {

constexpr EnumEntryRow kAbortProcessEntries[] = {
    {.value = 0, .description = "Continue"},
    {.value = 1,
     .description = "Download aborted, device is in WHG Mode.|de|Download abgebrochen: das Gerät ist in WHG Mode"},
    {.value = 2,
     .description = "Download aborted, device is locked. |de|Download abgebrochen: das Gerät ist verriegelt."},
};

constexpr EnumEntryRow kDownloadActiveEntries[] = {
    {.value = 0, .description = "No"},
    {.value = 1, .description = "Yes"},
};

// The host's bus category for HART, by its identifier.
constexpr EnumEntryRow kBusCategoryEntries[] = {
    {.value = 0, .description = "036D1498-387B-11D4-86E1-00E0987270B9", .help = "HART"},
};

constexpr EnumEntryRow kDeviceTypeEntries[] = {
    {.value = 0, .description = "Vantorel M"},
};

constexpr std::string_view kOperationCodeOffPPostEdit[] = {"post_edit_parOperationCodeOffP"};

constexpr ClassMask kHostSide = classes({12});
constexpr ClassMask kDiagnostic = classes({2});

constexpr TypeSpec integer(std::int16_t size) { return {.code = TypeCode::Integer, .size = size}; }

using enum rules::TankPicture;
using enum rules::LinearisationPicture;

constexpr VarRow kRows[] = {
    {.name = "variable_array_index",
     .label = "VARIABLE_ARRAY_INDEX",
     .classes = kHostSide,
     .type = {.code = TypeCode::Integer, .size = 2, .min = constant(0)}},
    {.name = "format_table_index",
     .label = "FORMAT_TABLE_INDEX",
     .classes = kHostSide,
     .type = {.code = TypeCode::Index, .size = 1, .indexArray = "format_table"}},
    {.name = "dummy_menu", .label = "", .classes = classes({8}), .handling = ReadOnly, .type = integer(1)},
    {.name = "__QVR__abort_process", .label = "abort", .classes = kHostSide, .type = enumerated(kAbortProcessEntries)},
    {.name = "parOperationMode_DIAGNOSTIC",
     .classes = kDiagnostic,
     .handling = ReadWrite,
     .type = enumerated(kOperationModeEntries)},
    {.name = "parOperationCode_DIAGNOSTIC",
     .label = kUnlockParameterLabel,
     .classes = kDiagnostic,
     .handling = ReadWrite,
     .type = {.code = TypeCode::Unsigned, .size = 2}},
    {.name = "parOperationCode_BACKUP",
     .label = kUnlockParameterLabel,
     .classes = kHostSide,
     .handling = ReadWrite,
     .type = {.code = TypeCode::Unsigned, .size = 2}},
    {.name = "parOperationCodeOffP",
     .label = kUnlockParameterLabel,
     .classes = kHostSide,
     .handling = AccessCodeHandling,
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "5.1u",
              .edit = "5.1u",
              .min = constant(0),
              .max = byRule(rules::accessCodeMaximum)},
     .actions = {.postEdit = kOperationCodeOffPPostEdit}},
    {.name = "DownloadActive", .classes = kHostSide, .type = enumerated(kDownloadActiveEntries)},
    {.name = "__QVR__BUSCATEGORY",
     .label = "Bus type",
     .classes = kHostSide,
     .handling = ReadWrite,
     .type = enumerated(kBusCategoryEntries)},
    {.name = "PrintActivate",
     .label = "PrintActivate",
     .classes = kHostSide,
     .handling = ReadWrite,
     .type = integer(1)},
    // Validity carriers of the tank shape and linearisation pictures.
    {.name = "parDVPBasicSetup3_2",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::tankPicture<Setup3_2>)},
    {.name = "parDVPLinearisation2_3",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::linearisationPicture<Lin2_3>)},
    {.name = "parDVPBasicSetup3_3",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::tankPicture<Setup3_3>)},
    {.name = "parDVPLinearisation2_4",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::linearisationPicture<Lin2_4>)},
    {.name = "parDVPLinearisation3",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::linearisationPicture<Lin3>)},
    {.name = "parDVPBasicSetup3_4",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::tankPicture<Setup3_4>)},
    {.name = "parDVPLinearisation2_1",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::linearisationPicture<Lin2_1>)},
    {.name = "parDVPBasicSetup3_1",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::tankPicture<Setup3_1>)},
    {.name = "parDVPLinearisation2_2",
     .classes = kHostSide,
     .type = integer(2),
     .validity = validWhen(rules::linearisationPicture<Lin2_2>)},
    {.name = "metaDeviceType_local",
     .label = "|en|Device Type|de|Gerätetyp|fr|Type d'instrument|it|Tipo di dispositivo|es|Tipo de instrumento",
     .classes = kHostSide,
     .handling = ReadOnly,
     .type = enumerated(kDeviceTypeEntries)},
    {.name = "parDisplayHidden",
     .label = "LOCAL",
     .classes = kHostSide,
     .handling = ReadWrite,
     .type = integer(1),
     .validity = NeverValid},
};

}  // namespace

std::span<const VarRow> frameworkHelperRows() { return kRows; }

}  // namespace qvr::variables
