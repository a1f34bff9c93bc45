// Linearisation table variables: the 32 table points as level (X) and volume
// (Y) families, generated once from one description each, and the table
// editor's variables, one row each, in declaration order.
#include <array>
#include <string>
#include <vector>

#include "variables/catalogue.hpp"
#include "variables/device_rules.hpp"
#include "variables/groups.hpp"

namespace qvr::variables {

namespace {

constexpr ClassMask kHostSide = classes({12});

// A family of table point variables: all members are the pattern row,
// except for the point number that ends the name and the label.
struct PointFamily {
  std::string_view namePrefix;
  std::string_view labelPrefix;
  VarRow pattern;
};

constexpr PointFamily kLevelPoints = {
    .namePrefix = kLevelFamily,
    .labelPrefix = "X-Value ",
    .pattern = {.name = {},  // set per point
                .classes = kHostSide,
                .type = {.code = TypeCode::Float,
                         .display = "8.3f",
                         .edit = "8.3f",
                         .min = constant(0),
                         .max = byRule(rules::tableLevelMaximum)},
                .validity = AlwaysValid},
};

constexpr PointFamily kVolumePoints = {
    .namePrefix = kVolumeFamily,
    .labelPrefix = "Y-Value ",
    .pattern = {.name = {},  // set per point
                .classes = kHostSide,
                .type = {.code = TypeCode::Float, .min = constant(-999999), .max = constant(999999)},
                .validity = AlwaysValid},
};

// ---- the table editor's variables ----

constexpr EnumEntryRow kStatusCallbackEntries[] = {
    {.value = 0, .description = "IDLE"},
    {.value = 1, .description = "UPLOAD_STARTED"},
    {.value = 2, .description = "UPLOAD_ENDED"},
    {.value = 3, .description = "UPLOAD_CANCELED"},
    {.value = 4, .description = "DOWNLOAD_STARTED"},
    {.value = 5, .description = "DOWNLOAD_ENDED"},
    {.value = 6, .description = "DOWNLOAD_CANCELED"},
    {.value = 7, .description = "ENTRY_READ_TABLE"},
    {.value = 8, .description = "EXIT_READ_TABLE"},
    {.value = 9, .description = "ENTRY_WRITE_TABLE"},
    {.value = 10, .description = "EXIT_WRITE_TABLE"},
    {.value = 11, .description = "ENTRY_PRE_UPLOAD"},
    {.value = 12, .description = "EXIT_PRE_UPLOAD"},
    {.value = 13, .description = "ENTRY_POST_UPLOAD"},
    {.value = 14, .description = "EXIT_POST_UPLOAD"},
    {.value = 15, .description = "ENTRY_PRE_DOWNLOAD"},
    {.value = 16, .description = "EXIT_PRE_DOWNLOAD"},
    {.value = 17, .description = "ENTRY_POST_DOWNLOAD"},
    {.value = 18, .description = "EXIT_POST_DOWNLOAD"},
    {.value = 19, .description = "PRE_ACTIVATE"},
    {.value = 20, .description = "POST_ACTIVATE"},
    {.value = 21, .description = "INVALID"},
};

constexpr EnumEntryRow kTankListEntries[] = {
    {.value = 0, .description = "StandardCircularModules"}, {.value = 1, .description = "StandardCylinder"},
    {.value = 2, .description = "StandardCylinder90"},      {.value = 3, .description = "StandardRectangularModules"},
    {.value = 4, .description = "StandardSphere"},
};

// TableDisplayType_StdLin and TableDisplayType.
constexpr EnumEntryRow kTableDisplayTypeEntries[] = {
    {.value = 0, .description = "Undefined"},
    {.value = 1, .description = "Standard"},
    {.value = 2, .description = "DipTable"},
};

constexpr EnumEntryRow kDeviceKindEntries[] = {
    {.value = 0, .description = "Undefined"},
    {.value = 1, .description = "Level"},
    {.value = 2, .description = "Pressure"},
};

// Distance unit code and the unit of small lengths that goes with it.
constexpr EnumEntryRow kDifferentialUnitEntries[] = {
    {.value = 45, .description = "mm"},
    {.value = 44, .description = "inch"},
};

constexpr std::string_view kLocalCustomerUnitPostEdit[] = {"m_CopyLocalToDevice_CustomerUnit"};

// The identity and channel variables carry their text in the label; the
// type is a placeholder.
constexpr TypeSpec kLabelCarrier = {.code = TypeCode::Unsigned, .size = 1};

constexpr VarRow kEditorRows[] = {
    {.name = "KepDeviceType", .label = "M154D15", .classes = kHostSide, .type = kLabelCarrier},
    {.name = "KepDeviceVersion", .label = "8.4", .classes = kHostSide, .type = kLabelCarrier},
    {.name = "KepDeviceNameShort", .label = "QLR 2xx", .classes = kHostSide, .type = kLabelCarrier},
    {.name = "KepDeviceNameLong", .label = "Vantorel M", .classes = kHostSide, .type = kLabelCarrier},
    {.name = "LinTable", .label = "  ", .classes = kHostSide, .type = kLabelCarrier},
    {.name = "KepChannelID_StdLin",
     .label = "Linearization Table|de|Linearisierungstabelle|it|Tabelle di linearizzazione|fr|Table de "
              "linéarisation|es|Tabla de linearización",
     .classes = kHostSide,
     .type = kLabelCarrier},
    {.name = "parLocalCustomerUnit_StdLin",
     .label = kCustomerUnitLabel,
     .classes = kHostSide,
     .handling = ReadWrite,
     .type = enumerated(kCustomerUnitEntries),
     .actions = {.postEdit = kLocalCustomerUnitPostEdit}},
    {.name = "StatusCallback_StdLin",
     .label = "Status Callback",
     .classes = kHostSide,
     .type = enumerated(kStatusCallbackEntries),
     .validity = validWhen(rules::customerUnitMode)},
    {.name = "ProgressCallback_StdLin",
     .label = "Progress Callback",
     .classes = kHostSide,
     .type = {.code = TypeCode::Integer, .size = 1}},
    {.name = "LinTypeX_StdLin",
     .label = "|en|input level|de|Eingabe Füllst.|fr|entrée niveau|it|Dato livello|es|introducir nivel",
     .classes = kHostSide,
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Float,
              .display = "5.3f",
              .edit = "5.3f",
              .min = constant(0),
              .max = byRule(rules::tableLevelMaximum)}},
    {.name = "LinTypeY_StdLin",
     .label = "|en|input volume|de|Eingabe Volumen|fr|entrée volume|it|Dato volume|es|introducir vol.",
     .classes = kHostSide,
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Float,
              .display = "5.3f",
              .edit = "5.3f",
              .min = constant(-99999.9),
              .max = constant(99999.9)}},
    {.name = "LinTankList_StdLin", .classes = kHostSide, .type = enumerated(kTankListEntries)},
    {.name = "TableDisplayType_StdLin", .classes = kHostSide, .type = enumerated(kTableDisplayTypeEntries)},
    {.name = "StatusControl_00",
     .label = "Status Control",
     .classes = kHostSide,
     .type = {.code = TypeCode::Integer, .size = 1}},
    {.name = "LinFeatures_00", .classes = kHostSide, .type = {.code = TypeCode::Integer, .size = 2}},
    {.name = "DeviceKind", .classes = kHostSide, .type = enumerated(kDeviceKindEntries)},
    {.name = "TableDisplayType", .classes = kHostSide, .type = enumerated(kTableDisplayTypeEntries)},
    {.name = "DifferentialUnitMap", .classes = kHostSide, .type = enumerated(kDifferentialUnitEntries)},
    {.name = "Lin2index",
     .label = "VARIABLE_ARRAY_INDEX",
     .classes = kHostSide,
     .type = {.code = TypeCode::Integer, .size = 2, .min = constant(212), .max = constant(243)}},
    {.name = "parCustomerUnit_BUFFER", .classes = kHostSide, .type = {.code = TypeCode::Unsigned, .size = 1}},
};

// Names and labels of the generated rows live here for the life of the
// program; the rows point into them.
struct TableRows {
  std::array<std::string, kTablePoints> levelNames, levelLabels, volumeNames, volumeLabels;
  std::vector<VarRow> rows;

  TableRows() {
    rows.reserve(2 * kTablePoints + std::size(kEditorRows));
    generate(kLevelPoints, levelNames, levelLabels);
    generate(kVolumePoints, volumeNames, volumeLabels);
    rows.insert(rows.end(), std::begin(kEditorRows), std::end(kEditorRows));
  }

  void generate(const PointFamily& family, std::array<std::string, kTablePoints>& names,
                std::array<std::string, kTablePoints>& labels) {
    for (int i = 0; i < kTablePoints; ++i) {
      names[i] = tablePointName(family.namePrefix, i);
      labels[i] = std::string(family.labelPrefix) + std::to_string(i);
      VarRow row = family.pattern;
      row.name = names[i];
      row.label = labels[i].c_str();
      rows.push_back(row);
    }
  }
};

}  // namespace

std::span<const VarRow> linearisationTableRows() {
  static const TableRows table;
  return table.rows;
}

}  // namespace qvr::variables
