// Device parameters: basic setup, calibration, units, linearisation settings,
// mapping and measured values. One row per variable, in declaration order.
// Device texts carry English, German, French, Spanish, Italian and Dutch
// sections (terms: glossary.md); texts the device shows in English only keep
// their English section.
#include "variables/device_rules.hpp"
#include "variables/groups.hpp"
#include "variables/output_rules.hpp"
#include "variables/validity.hpp"

namespace qvr::variables {

namespace {

constexpr std::string_view kAbsMaxMessDist = "parAbsMaxMessDist";
constexpr std::string_view kEditRangeMaxSampleDist = "parEditRangeMaxSampleDist";

// ---- enumerations, in the order of adding ----

constexpr EnumEntryRow kNoOfDecimalsEntries[] = {
    {.value = 0, .description = "|en|x"},
    {.value = 1, .description = "|en|x.x"},
    {.value = 2, .description = "|en|x.xx"},
    {.value = 3, .description = "|en|x.xxx"},
};

constexpr EnumEntryRow kFormatDisplayEntries[] = {
    {.value = 0, .description = "|en|decimal|de|dezimal|fr|décimal|es|decimal|it|decimale|nl|decimaal"},
    {.value = 1, .description = "|en|ft-in-1/16''"},
};

// Entries that stand in more than one enumeration.
constexpr const char* kHorizontalCylinder =
    "|en|horizontal cyl"
    "|de|Zylinder liegend"
    "|fr|cylindre horiz."
    "|es|cilindro horiz."
    "|it|cilindro orizz."
    "|nl|horiz. cilinder";
constexpr const char* kManual = "|en|manual|de|manuell|fr|manuel|es|manual|it|manuale|nl|handmatig";

constexpr EnumEntryRow kTankShapeEntries[] = {
    {.value = 0,
     .description = "|en|dome ceiling"
                    "|de|Klöpperdecke"
                    "|fr|toit bombé"
                    "|es|techo abovedado"
                    "|it|tetto a cupola"
                    "|nl|koepeldak"},
    {.value = 245, .description = kHorizontalCylinder},
    {.value = 2, .description = "|en|bypass|de|Bypass|fr|bypass|es|bypass|it|bypass|nl|bypass"},
    {.value = 3,
     .description = "|en|stilling well"
                    "|de|Schwallrohr"
                    "|fr|tube de mesure"
                    "|es|tubo tranquiliz."
                    "|it|tubo di calma"
                    "|nl|peilbuis"},
    {.value = 4,
     .description = "|en|flat ceiling"
                    "|de|Flachdecke"
                    "|fr|toit plat"
                    "|es|techo plano"
                    "|it|tetto piano"
                    "|nl|vlak dak"},
    {.value = 5, .description = "|en|sphere|de|Kugel|fr|sphère|es|esfera|it|sfera|nl|bol"},
};

// DC: dielectric constant; each language uses its own symbol and the decimal
// comma.
constexpr EnumEntryRow kDielectricConstantEntries[] = {
    {.value = 0, .description = "|en|unknown|de|unbekannt|fr|inconnu|es|desconocido|it|sconosciuto|nl|onbekend"},
    {.value = 1, .description = "|en|DC: < 1.9|de|DK: < 1,9|fr|CD: < 1,9|es|CD: < 1,9|it|CD: < 1,9|nl|εr: < 1,9"},
    {.value = 2,
     .description = "|en|DC: 1.9 ... 4"
                    "|de|DK: 1,9 ... 4"
                    "|fr|CD: 1,9 ... 4"
                    "|es|CD: 1,9 ... 4"
                    "|it|CD: 1,9 ... 4"
                    "|nl|εr: 1,9 ... 4"},
    {.value = 3,
     .description = "|en|DC: 4 ... 10"
                    "|de|DK: 4 ... 10"
                    "|fr|CD: 4 ... 10"
                    "|es|CD: 4 ... 10"
                    "|it|CD: 4 ... 10"
                    "|nl|εr: 4 ... 10"},
    {.value = 4, .description = "|en|DC: > 10|de|DK: > 10|fr|CD: > 10|es|CD: > 10|it|CD: > 10|nl|εr: > 10"},
};

constexpr EnumEntryRow kProcessConditionEntries[] = {
    {.value = 0, .description = kStandardEntry},
    {.value = 1,
     .description = "|en|calm surface"
                    "|de|ruhige Oberfl."
                    "|fr|surface calme"
                    "|es|superficie calma"
                    "|it|superficie calma"
                    "|nl|rustig oppervlak"},
    {.value = 2,
     .description = "|en|turb. surface"
                    "|de|turb. Oberfläche"
                    "|fr|surface agitée"
                    "|es|superf. turbul."
                    "|it|superf. turbol."
                    "|nl|woelig oppervlak"},
    {.value = 3,
     .description = "|en|add. agitator"
                    "|de|zus. Rührwerk"
                    "|fr|avec agitateur"
                    "|es|con agitador"
                    "|it|con agitatore"
                    "|nl|met roerwerk"},
    {.value = 4,
     .description = "|en|fast change"
                    "|de|schnelle Änd."
                    "|fr|variation rapide"
                    "|es|cambio rápido"
                    "|it|variaz. rapida"
                    "|nl|snelle wijziging"},
    {.value = 5,
     .description = "|en|test:no filter"
                    "|de|Test:kein Filter"
                    "|fr|test:sans filtre"
                    "|es|test:sin filtro"
                    "|it|test:no filtro"
                    "|nl|test:geen filter"},
};

// parDistanceUnit and parDistanceUnit_cache.
constexpr EnumEntryRow kDistanceUnitEntries[] = {
    {.value = 45, .description = "|en|m"},
    {.value = 44, .description = "|en|ft"},
    {.value = 49, .description = "|en|mm"},
    {.value = 47, .description = "|en|inch"},
};

constexpr EnumEntryRow kIsOnlineEntries[] = {
    {.value = 0, .description = "Offline"},
    {.value = 1, .description = "Online"},
};

// CU: customer unit, DU: distance unit.
constexpr EnumEntryRow kLevelUllageModeEntries[] = {
    {.value = 0,
     .description = "|en|level CU"
                    "|de|Füllstand KE"
                    "|fr|niveau UC"
                    "|es|nivel UC"
                    "|it|livello UC"
                    "|nl|niveau KE"},
    {.value = 1,
     .description = "|en|level DU"
                    "|de|Füllstand LE"
                    "|fr|niveau UD"
                    "|es|nivel UD"
                    "|it|livello UD"
                    "|nl|niveau AE"},
    {.value = 2,
     .description = "|en|ullage CU"
                    "|de|Leerraum KE"
                    "|fr|creux UC"
                    "|es|espacio libre UC"
                    "|it|spazio vuoto UC"
                    "|nl|vrije ruimte KE"},
    {.value = 3,
     .description = "|en|ullage DU"
                    "|de|Leerraum LE"
                    "|fr|creux UD"
                    "|es|espacio libre UD"
                    "|it|spazio vuoto UD"
                    "|nl|vrije ruimte AE"},
};

// "clear table" only online; the highest value stays 245 either way.
constexpr EnumEntryRow kLinearisationEntries[] = {
    {.value = 0, .description = "|en|linear|de|linear|fr|linéaire|es|lineal|it|lineare|nl|lineair"},
    {.value = 245, .description = kHorizontalCylinder},
    {.value = 241, .description = kManual},
    {.value = 242,
     .description = "|en|semi-automatic"
                    "|de|halbautomatisch"
                    "|fr|semi-automatique"
                    "|es|semiautomático"
                    "|it|semiautomatico"
                    "|nl|halfautomatisch"},
    {.value = 4,
     .description = "|en|table on"
                    "|de|Tabelle ein"
                    "|fr|tableau actif"
                    "|es|tabla activa"
                    "|it|tabella attiva"
                    "|nl|tabel aan"},
    {.value = 243,
     .description = "|en|clear table"
                    "|de|Tabelle löschen"
                    "|fr|effacer tableau"
                    "|es|borrar tabla"
                    "|it|cancella tabella"
                    "|nl|tabel wissen",
     .when = rules::deviceOnline},
};

constexpr EnumEntryRow kInSafetyDistanceEntries[] = {
    {.value = 0, .description = "|en|alarm|de|Alarm|fr|alarme|es|alarma|it|allarme|nl|alarm"},
    {.value = 1, .description = "|en|warning|de|Warnung|fr|avertissement|es|aviso|it|avviso|nl|waarschuwing"},
    {.value = 2,
     .description = "|en|self holding"
                    "|de|Selbsthaltung"
                    "|fr|auto-maintien"
                    "|es|autorretención"
                    "|it|autoritenuta"
                    "|nl|zelfhoudend"},
};

// parAcknowledgeAlarm and parStartMappingRecord.
constexpr EnumEntryRow kNoYesEntries[] = {
    {.value = 0, .description = "|en|no|de|nein|fr|non|es|no|it|no|nl|nee"},
    {.value = 1, .description = "|en|yes|de|ja|fr|oui|es|sí|it|sì|nl|ja"},
};

constexpr EnumEntryRow kCheckDistanceEntries[] = {
    {.value = 0,
     .description = "|en|distance = ok"
                    "|de|Distanz = ok"
                    "|fr|dist. correcte"
                    "|es|distancia = ok"
                    "|it|distanza = ok"
                    "|nl|afstand = ok"},
    {.value = 1,
     .description = "|en|dist.too small"
                    "|de|Distanz zu klein"
                    "|fr|dist.trop petite"
                    "|es|dist. muy corta"
                    "|it|troppo piccola"
                    "|nl|afstand te klein"},
    {.value = 2,
     .description = "|en|dist. too big"
                    "|de|Distanz zu groß"
                    "|fr|dist.trop grande"
                    "|es|dist. muy larga"
                    "|it|troppo grande"
                    "|nl|afstand te groot"},
    {.value = 3,
     .description = "|en|dist. unknown"
                    "|de|Dist. unbekannt"
                    "|fr|dist. inconnue"
                    "|es|dist. desconoc."
                    "|it|distanza ignota"
                    "|nl|afstand onbekend"},
    {.value = 241, .description = kManual},
};

constexpr EnumEntryRow kCustTankMapEntries[] = {
    {.value = 0, .description = "|en|inactive|de|inaktiv|fr|inactif|es|inactivo|it|inattivo|nl|inactief"},
    {.value = 1, .description = "|en|active|de|aktiv|fr|actif|es|activo|it|attivo|nl|actief"},
    {.value = 2, .description = "|en|delete|de|löschen|fr|effacer|es|borrar|it|cancella|nl|wissen"},
};

// ---- helps (lines joined by CR LF in every language) ----

constexpr const char* kEmptyCalibrationHelp =
    "|en|distance process\r\nconn. to min. level"
    "|de|Distanz Prozessanschl.\r\nbis min. Füllstand"
    "|fr|distance raccord\r\nprocess - niveau min."
    "|es|distancia conexión\r\nproceso - nivel mín."
    "|it|distanza attacco\r\nprocesso - livello min."
    "|nl|afstand procesaansl.\r\ntot min. niveau";
constexpr const char* kDistanceUnitHelp =
    "|en|unit for calculation\r\nof distance"
    "|de|Einheit für die\r\nDistanzberechnung"
    "|fr|unité pour le calcul\r\nde la distance"
    "|es|unidad para el cálculo\r\nde la distancia"
    "|it|unità per il calcolo\r\ndella distanza"
    "|nl|eenheid voor de\r\nafstandsberekening";
constexpr const char* kFullCalibrationHelp =
    "|en|span"
    "|de|Messspanne"
    "|fr|étendue de mesure"
    "|es|alcance de medida"
    "|it|intervallo di misura"
    "|nl|meetbereik";
constexpr const char* kTubeDiameterHelp =
    "|en|inner diameter of\r\nbypass/stilling well"
    "|de|Innendurchmesser von\r\nBypass/Schwallrohr"
    "|fr|diamètre intérieur du\r\nbypass/tube de mesure"
    "|es|diámetro interior del\r\nbypass/tubo tranquilizador"
    "|it|diametro interno di\r\nbypass/tubo di calma"
    "|nl|binnendiameter van\r\nbypass/peilbuis";
constexpr const char* kSafetyDistanceHelp =
    "|en|from antenna tip/\r\nlower edge of horn"
    "|de|ab Antennenspitze/\r\nUnterkante Horn"
    "|fr|depuis pointe antenne/\r\nbord inférieur cornet"
    "|es|desde punta antena/\r\nborde inferior bocina"
    "|it|da punta antenna/\r\nbordo inferiore tromba"
    "|nl|vanaf antennepunt/\r\nonderrand hoorn";
constexpr const char* kSuppressionDistanceHelp =
    "|en|input of\r\nmapping range"
    "|de|Eingabe des\r\nAusblendbereichs"
    "|fr|entrée de la\r\nplage de cartographie"
    "|es|introducción del\r\nrango de mapeo"
    "|it|inserimento del\r\ncampo di mappatura"
    "|nl|invoer van het\r\nmappingbereik";
constexpr const char* kOffsetHelp =
    "|en|will be added to the\r\nmeasured level"
    "|de|wird zum gemessenen\r\nFüllstand addiert"
    "|fr|est ajouté au\r\nniveau mesuré"
    "|es|se suma al\r\nnivel medido"
    "|it|viene sommato al\r\nlivello misurato"
    "|nl|wordt opgeteld bij\r\nhet gemeten niveau";
constexpr const char* kAntennaExtensionHelp =
    "|en|length ZEB10 -\r\nfor QLR230 only"
    "|de|Länge ZEB10 -\r\nnur für QLR230"
    "|fr|longueur ZEB10 -\r\nuniquement QLR230"
    "|es|longitud ZEB10 -\r\nsólo para QLR230"
    "|it|lunghezza ZEB10 -\r\nsolo per QLR230"
    "|nl|lengte ZEB10 -\r\nalleen voor QLR230";

// ---- labels shared by two rows ----

constexpr const char* kDistanceUnitLabel =
    "|en|distance unit"
    "|de|Längeneinheit"
    "|fr|unité distance"
    "|es|unidad distancia"
    "|it|unità distanza"
    "|nl|afstandseenheid";
constexpr const char* kMaxMeasDistLabel = "|en|max meas dist";  // English only
constexpr const char* kInputLevelLabel =
    "|en|input level"
    "|de|Eingabe Füllst."
    "|fr|entrée niveau"
    "|es|introducir nivel"
    "|it|dato livello"
    "|nl|invoer niveau";

// ---- actions ----

constexpr std::string_view kProcessConditionPostEdit[] = {"syncParProcessConditionToParOutputDamping"};
constexpr std::string_view kDistanceUnitPreEdit[] = {"parDistanceUnit_pre_edit"};
constexpr std::string_view kDistanceUnitPostEdit[] = {"method_parDistanceUnit_offline", "parDistanceUnit_post_edit"};
constexpr std::string_view kDistanceUnitPostWrite[] = {"read_MaxDist"};
constexpr std::string_view kAbsMaxMessDistPostRead[] = {"sync_parAbsMaxMessDist_displayed",
                                                        "parAbsMaxMessDist_special_recalc"};
constexpr std::string_view kLevelUllageModePostEdit[] = {"post_edit_parLevelUllageMode_offline"};
constexpr std::string_view kAcknowledgeAlarmPostWrite[] = {"method_reread_AcknowledgeAlarm"};
constexpr std::string_view kCustomerUnitCopy[] = {"m_CustomerUnit_CopyLocalToDevice"};
constexpr std::string_view kStartMappingRecordPostRead[] = {"post_read_parStartMappingRecord"};

constexpr ClassMask kDevice = classes({8});
constexpr ClassMask kRunning = classes({1, 9});
constexpr ClassMask kHostSide = classes({12});

// A float with one format for display and edit.
constexpr TypeSpec floatType(const char* format, Bound min = {}, Bound max = {}) {
  return {.code = TypeCode::Float, .display = format, .edit = format, .min = min, .max = max};
}

constexpr VarRow kRows[] = {
    // ---- positions 79 to 94 ----
    {.name = "parMeasuredValue",
     .label = "|en|measured value"
              "|de|Messwert"
              "|fr|valeur mesurée"
              "|es|valor medido"
              "|it|valore misurato"
              "|nl|meetwaarde",
     .classes = kRunning,
     .handling = ReadOnly,
     .type = {.code = TypeCode::Float, .displayRule = rules::measuredValueFormat}},
    {.name = "parNoOfDecimals",
     .label = "|en|no.of decimals"
              "|de|Nachkommastellen"
              "|fr|nb. de décimales"
              "|es|núm. decimales"
              "|it|numero decimali"
              "|nl|aantal decimalen",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kNoOfDecimalsEntries),
     .validity = validWhen(rules::decimalDisplayFormat)},
    {.name = "parOperationCode",
     .label = kUnlockParameterLabel,
     .classes = kDevice,
     .handling = AccessCodeHandling,
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "5.1u",
              .edit = "5.1u",
              .min = constant(0),
              .max = byRule(rules::accessCodeMaximum)}},
    {.name = "parFormatDisplay_ft",
     .label = "|en|format display"
              "|de|Anzeigeformat"
              "|fr|format affichage"
              "|es|formato pantalla"
              "|it|formato display"
              "|nl|weergaveformaat",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kFormatDisplayEntries)},
    {.name = "parTankShape",
     .label = "|en|tank shape"
              "|de|Tankgeometrie"
              "|fr|forme réservoir"
              "|es|forma depósito"
              "|it|forma serbatoio"
              "|nl|tankvorm",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kTankShapeEntries)},
    {.name = "parOperationMode",
     .label = "|en|overspill prot."
              "|de|Überfüllsich."
              "|fr|protect. débord."
              "|es|protec. rebose"
              "|it|antitracimazione"
              "|nl|overvulbeveil.",
     .classes = kDevice,
     .handling = ReadWrite,
     .type = enumerated(kOperationModeEntries)},
    {.name = "parDielectricConstant",
     .label = "|en|medium property"
              "|de|Medieneigensch."
              "|fr|propr. produit"
              "|es|propiedad medio"
              "|it|proprietà fluido"
              "|nl|mediumeigenschap",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kDielectricConstantEntries)},
    {.name = "parProcessCondition",
     .label = "|en|process cond."
              "|de|Prozessbedingung"
              "|fr|cond. process"
              "|es|condic. proceso"
              "|it|condiz. processo"
              "|nl|procesconditie",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kProcessConditionEntries),
     .actions = {.postEdit = kProcessConditionPostEdit}},
    {.name = "parEmptyCalibration",
     .label = "|en|empty calibr."
              "|de|Leerabgleich"
              "|fr|étalonnage vide"
              "|es|calibr. vacío"
              "|it|taratura vuoto"
              "|nl|kalibratie leeg",
     .help = kEmptyCalibrationHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", constant(0), fromVariable(kAbsMaxMessDist))},
    {.name = "parDistanceUnit",
     .label = kDistanceUnitLabel,
     .help = kDistanceUnitHelp,
     .classes = classes({1}),
     .handling = UserUnlocked,
     .type = enumerated(kDistanceUnitEntries),
     .actions = {.preEdit = kDistanceUnitPreEdit,
                 .postEdit = kDistanceUnitPostEdit,
                 .postWrite = kDistanceUnitPostWrite}},
    {.name = "IsOnline", .classes = kHostSide, .handling = Untouched, .type = enumerated(kIsOnlineEntries)},
    {.name = "parDistanceUnit_cache",
     .label = kDistanceUnitLabel,
     .help = kDistanceUnitHelp,
     .classes = kHostSide,
     .handling = Untouched,
     .type = enumerated(kDistanceUnitEntries)},
    {.name = "parAbsMaxMessDist",
     .label = kMaxMeasDistLabel,
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("9.3f"),
     .actions = {.postRead = kAbsMaxMessDistPostRead},
     .validity = AlwaysValid},
    {.name = "parAbsMaxMessDist_displayed",
     .label = kMaxMeasDistLabel,
     .classes = kHostSide,
     .handling = ReadOnly,
     .type = floatType("9.3f"),
     .validity = ServiceParameter},
    {.name = "parFullCalibration",
     .label = "|en|full calibr."
              "|de|Vollabgleich"
              "|fr|étalonnage plein"
              "|es|calibr. lleno"
              "|it|taratura pieno"
              "|nl|kalibratie vol",
     .help = kFullCalibrationHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", constant(0), fromVariable(kAbsMaxMessDist))},
    {.name = "parTubeDiameter",
     .label = "|en|pipe diameter"
              "|de|Rohrdurchmesser"
              "|fr|diamètre tube"
              "|es|diámetro tubo"
              "|it|diametro tubo"
              "|nl|buisdiameter",
     .help = kTubeDiameterHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .unit = MmOrInch,
     .type = floatType("9.3f", converted(1, rules::mmToInch), converted(10000, rules::mmToInch)),
     .validity = validWhen(rules::tubeTankShape)},

    // ---- positions 101 to 119 ----
    {.name = "parLevelUllageMode",
     .label = "|en|level/ullage"
              "|de|Füllst./Leerraum"
              "|fr|niveau/creux"
              "|es|nivel/esp. libre"
              "|it|livello/sp.vuoto"
              "|nl|niveau/vr.ruimte",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kLevelUllageModeEntries),
     .actions = {.postEdit = kLevelUllageModePostEdit}},
    {.name = "parLinearisation",
     .label = "|en|linearisation"
              "|de|Linearisierung"
              "|fr|linéarisation"
              "|es|linealización"
              "|it|linearizzazione"
              "|nl|linearisatie",
     .classes = kRunning,
     .handling = writeWhen(rules::linearisationWritable),
     .type = enumerated(kLinearisationEntries)},
    {.name = "parLevelWithinSafetyDist",
     .label = "|en|safety distance"
              "|de|Sicherh.abstand"
              "|fr|dist. sécurité"
              "|es|dist. seguridad"
              "|it|dist. sicurezza"
              "|nl|veiligheidsafst.",
     .help = kSafetyDistanceHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", constant(0), fromVariable(kEditRangeMaxSampleDist))},
    {.name = "parInSafetyDistance",
     .label = "|en|in safety dist."
              "|de|im Sich.abstand"
              "|fr|en dist. sécur."
              "|es|en dist. segur."
              "|it|in dist. sicur."
              "|nl|in veilig.afst.",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = enumerated(kInSafetyDistanceEntries)},
    {.name = "parAcknowledgeAlarm",
     .label = "|en|ackn. alarm"
              "|de|Alarm quittieren"
              "|fr|acquitter alarme"
              "|es|confirmar alarma"
              "|it|conferma allarme"
              "|nl|alarm bevestigen",
     .classes = kDevice,
     .handling = ReadWrite,
     .type = enumerated(kNoYesEntries),
     .actions = {.postWrite = kAcknowledgeAlarmPostWrite}},
    {.name = "parCustomerUnit",
     .label = kCustomerUnitLabel,
     .classes = kDevice,
     .handling = writeWhen(rules::customerUnitWritable),
     .type = enumerated(kCustomerUnitEntries),
     .actions = {.postEdit = kCustomerUnitCopy, .postRead = kCustomerUnitCopy}},
    {.name = "parTableNumber",
     .label = "|en|table no."
              "|de|Tabellen-Nr."
              "|fr|n° tableau"
              "|es|núm. tabla"
              "|it|n. tabella"
              "|nl|tabelnr.",
     .classes = kDevice,
     .handling = ReadWrite,
     .type = {.code = TypeCode::Unsigned,
              .size = 1,
              .display = "2.1u",
              .edit = "2.1u",
              .min = constant(1),
              .max = constant(32)}},
    {.name = "parInputLevelHalfAuto",
     .label = kInputLevelLabel,
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("9.3f"),
     .validity = validWhen(rules::semiAutomaticLinearisation)},
    {.name = "parInputLevelManual",
     .label = kInputLevelLabel,
     .classes = kDevice,
     .handling = writeWhen(rules::inputLevelWritable),
     .type = floatType("9.3f", constant(0), fromVariable(kAbsMaxMessDist)),
     .validity = validWhen(rules::notSemiAutomaticLinearisation)},
    {.name = "parInputVolume",
     .label = "|en|input volume"
              "|de|Eingabe Volumen"
              "|fr|entrée volume"
              "|es|introducir vol."
              "|it|dato volume"
              "|nl|invoer volume",
     .classes = kDevice,
     .handling = writeWhen(rules::inputVolumeWritable),
     .type = floatType("10.3f", converted(-99999, rules::toCustomerUnit), converted(99999, rules::toCustomerUnit))},
    {.name = "parMaxVolume",
     .label = "|en|max. scale"
              "|de|max. Skalenwert"
              "|fr|échelle max."
              "|es|escala máx."
              "|it|scala max."
              "|nl|max. schaal",
     .classes = kDevice,
     .handling = writeWhen(rules::maxVolumeWritable),
     .type = floatType("10.3f", converted(-99999, rules::toCustomerUnit), converted(99999, rules::toCustomerUnit)),
     .validity = validWhen(rules::maxVolumeApplies)},
    {.name = "parCylinderVessel",
     .label = "|en|diameter vessel"
              "|de|Behälterdurchm."
              "|fr|diam. réservoir"
              "|es|diám. depósito"
              "|it|diam. serbatoio"
              "|nl|tankdiameter",
     .classes = kDevice,
     .handling = writeWhen(rules::cylinderVesselWritable),
     .type = floatType("8.3f", constant(0), fromVariable(kAbsMaxMessDist)),
     .validity = validWhen(rules::cylinderLinearisation)},
    {.name = "parCheckDistance",
     .label = "|en|check distance"
              "|de|Distanz prüfen"
              "|fr|vérif. distance"
              "|es|comprobar dist."
              "|it|verif. distanza"
              "|nl|controle afstand",
     .classes = kRunning,
     .handling = UserUnlocked,
     .type = enumerated(kCheckDistanceEntries)},
    {.name = "parSuppressionDistance",
     .label = "|en|range of mapping"
              "|de|Ausblendbereich"
              "|fr|plage cartogr."
              "|es|rango de mapeo"
              "|it|campo mappatura"
              "|nl|mappingbereik",
     .help = kSuppressionDistanceHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", constant(0), fromVariable(kEditRangeMaxSampleDist)),
     .validity = validWhen(rules::mappingDistanceKnown)},
    {.name = "parStartMappingRecord",
     .label = "|en|start mapping"
              "|de|Start Ausblend."
              "|fr|lancer cartogr."
              "|es|iniciar mapeo"
              "|it|avvio mappatura"
              "|nl|mapping starten",
     .classes = kRunning,
     .handling = UserUnlocked,
     .type = enumerated(kNoYesEntries),
     .actions = {.postRead = kStartMappingRecordPostRead},
     .validity = validWhen(rules::mappingDistanceKnown)},
    {.name = "parPresMapRange",
     .label = "|en|pres. map dist."
              "|de|akt. Ausbl.dist."
              "|fr|dist. cart. act."
              "|es|dist. mapeo act."
              "|it|dist. mapp. att."
              "|nl|act.mappingafst.",
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("9.3f")},
    {.name = "parCustTankMap",
     .label = "|en|cust. tank map"
              "|de|Kundenausblend."
              "|fr|cartogr. client"
              "|es|mapeo cliente"
              "|it|mappat. cliente"
              "|nl|klantmapping",
     .classes = kRunning,
     .handling = UserUnlocked,
     .type = enumerated(kCustTankMapEntries)},
    {.name = "parEchoQuality",
     .label = "|en|echo quality"
              "|de|Echoqualität"
              "|fr|qualité d'écho"
              "|es|calidad del eco"
              "|it|qualità dell'eco"
              "|nl|echokwaliteit",
     .classes = kRunning,
     .handling = ReadOnly,
     .unit = unitText("|en|dB"),
     .type = {.code = TypeCode::Unsigned, .size = 1, .display = "3.1u", .edit = "3.1u"}},
    {.name = "parOffsetOfMeasuredDist",
     .label = "|en|offset|de|Offset|fr|décalage|es|desplazamiento|it|offset|nl|offset",
     .help = kOffsetHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("10.3f", negatedVariable(kAbsMaxMessDist), fromVariable(kAbsMaxMessDist))},

    // ---- position 121 ----
    {.name = "parBlockingDistance",
     .label = "|en|blocking dist."
              "|de|Blockdistanz"
              "|fr|distance blocage"
              "|es|dist. bloqueo"
              "|it|distanza blocco"
              "|nl|blokafstand",
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", constant(0), fromVariable(kEditRangeMaxSampleDist))},

    // ---- positions 201 and 202 ----
    {.name = "parMeasuredDistance",
     .label = "|en|measured dist."
              "|de|gem. Distanz"
              "|fr|distance mesurée"
              "|es|distancia medida"
              "|it|dist. misurata"
              "|nl|gemeten afstand",
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("6.3f")},
    {.name = "parMeasuredLevel",
     .label = "|en|measured level"
              "|de|gem. Füllstand"
              "|fr|niveau mesuré"
              "|es|nivel medido"
              "|it|livello misurato"
              "|nl|gemeten niveau",
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("6.3f")},

    // ---- positions 210 and 211 ----
    {.name = "parEditRangeMaxSampleDist",
     .label = "|en|max sample dist.",
     .classes = kRunning,
     .handling = ReadOnly,
     .type = floatType("9.3f"),
     .validity = ServiceParameter},
    {.name = "parAntennaExtensionLength",
     .label = "|en|antenna extens."
              "|de|Antennenverläng."
              "|fr|rallonge antenne"
              "|es|extensión antena"
              "|it|prolunga antenna"
              "|nl|antenneverleng.",
     .help = kAntennaExtensionHelp,
     .classes = kDevice,
     .handling = UserUnlocked,
     .type = floatType("9.3f", converted(0, rules::toDistanceUnit), converted(5000, rules::toDistanceUnit))},
};

}  // namespace

std::span<const VarRow> deviceParameterRows() { return kRows; }

}  // namespace qvr::variables
