// Output, display and communication parameters: the 4 to 20 mA current
// output and its alarm and echo-loss behaviour, simulation, HART address and
// preambles, the local display, identification strings and download mode.
#include "variables/groups.hpp"
#include "variables/output_rules.hpp"
#include "variables/rules.hpp"
#include "variables/validity.hpp"

namespace qvr::variables {

namespace {

using rules::toCustomerUnit;
using rules::toDistanceUnit;

// Labels, helps and most choices carry English, German, French, Spanish,
// Italian and Dutch sections. Choices that are currents, wire counts,
// language names or separator characters keep their English section only.
constexpr const char* kMilliampere = "|en|mA";
constexpr const char* kSecond = "|en|s";
constexpr const char* kPercentPerMinute = "|en|%/min|de|%/min|fr|%/min|es|%/min|it|%/min|nl|%/min";

// Texts that several rows share: the alarm choice and the alarm current carry
// one label, so do the three simulated values; "hold" is the same choice on
// alarm and on echo loss.
constexpr const char* kOutputOnAlarmLabel =
    "|en|output on alarm|de|Ausgang b. Alarm|fr|sortie si alarme|es|salida en alarma"
    "|it|usc. in allarme|nl|uitg. bij alarm";
constexpr const char* kSimulationValueLabel =
    "|en|simulation value|de|Simulationswert|fr|val. simulation|es|valor simulación"
    "|it|valore simulaz.|nl|simulatiewaarde";
constexpr const char* kHold = "|en|hold|de|halten|fr|maintien|es|mantener|it|mantieni|nl|vasthouden";

// Measured-value range in the customer unit, used by the simulated volume
// and the current turn-down points.
constexpr Bound kCustomerMin = converted(-99999, toCustomerUnit);
constexpr Bound kCustomerMax = converted(99999, toCustomerUnit);

// The current-output settings that follow the HART address.
constexpr Handling CurrentOutputSetting = writeWhen(rules::currentOutputWritable);

constexpr EnumEntryRow kOutputOnAlarm[] = {
    {1, "|en|MIN (<=3.6mA)"},
    {0, "|en|MAX (22mA)"},
    {239, kHold},
    {253,
     "|en|user specific|de|anwenderspez.|fr|défini par util.|es|definido usuario|it|specifico utente"
     "|nl|gebruikersspec."},
};
constexpr EnumEntryRow kWireType[] = {
    {0, "|en|2 wire"},
    {1, "|en|4 wire"},
};
constexpr EnumEntryRow kReactionLostEcho[] = {
    {0, "|en|alarm|de|Alarm|fr|alarme|es|alarma|it|allarme|nl|alarm"},
    {239, kHold},
    {2, "|en|ramp %/min|de|Rampe %/min|fr|rampe %/min|es|rampa %/min|it|rampa %/min|nl|helling %/min"},
};
constexpr EnumEntryRow kOffOn[] = {
    {0, "|en|off|de|aus|fr|arrêt|es|off|it|off|nl|uit"},
    {1, "|en|on|de|ein|fr|marche|es|on|it|on|nl|aan"},
};
constexpr EnumEntryRow kCurrentOutputMode[] = {
    {0, "|en|standard|de|Standard|fr|standard|es|estándar|it|standard|nl|standaard"},
    {1,
     "|en|curr.turn down|de|Stromspreizung|fr|plage réduite|es|rango reducido|it|campo ridotto"
     "|nl|verkleind bereik"},
    {2,
     "|en|fixed current|de|fester Strom|fr|courant fixe|es|corriente fija|it|corrente fissa"
     "|nl|vaste stroom"},
};
constexpr EnumEntryRow kSimulation[] = {
    {0, "|en|sim. off|de|Sim. aus|fr|sim. arrêt|es|sim. off|it|sim. off|nl|sim. uit"},
    {1, "|en|sim. level|de|Sim. Füllstand|fr|sim. niveau|es|sim. nivel|it|sim. livello|nl|sim. niveau"},
    {2, "|en|sim. volume|de|Sim. Volumen|fr|sim. volume|es|sim. volumen|it|sim. volume|nl|sim. volume"},
    {3,
     "|en|sim. current|de|Sim. Strom|fr|sim. courant|es|sim. corriente|it|sim. corrente"
     "|nl|sim. stroom"},
};
constexpr EnumEntryRow kLanguage[] = {
    {0, "|en|English"},  {1, "|en|Deutsch"},    {2, "|en|Français"}, {3, "|en|Español"},
    {4, "|en|Italiano"}, {5, "|en|Nederlands"}, {6, "|en|Japanese"},
};
constexpr EnumEntryRow kSeparationCharacter[] = {
    {0, "|en|."},
    {1, "|en|,"},
};
constexpr EnumEntryRow kApplicationParameter[] = {
    {0,
     "|en|not modified|de|nicht geändert|fr|non modifié|es|no modificado|it|non modificato"
     "|nl|niet gewijzigd"},
    {1, "|en|modified|de|geändert|fr|modifié|es|modificado|it|modificato|nl|gewijzigd"},
};
constexpr EnumEntryRow kDownloadMode[] = {
    {0,
     "|en|parameter only|de|nur Parameter|fr|paramètres seuls|es|solo parámetros|it|solo parametri"
     "|nl|alleen param."},
    {1,
     "|en|param+cust.map|de|Param.+Ausblend.|fr|param.+cartogr.|es|parám.+mapeo|it|param.+mappatura"
     "|nl|param.+mapping"},
    {2,
     "|en|mapping only|de|nur Ausblendung|fr|cartogr. seule|es|solo mapeo|it|solo mappatura"
     "|nl|alleen mapping"},
};

constexpr std::string_view kTagNumberPostEdit[] = {"parTagNumber_post_edit_action"};

constexpr VarRow kRows[] = {
    {.name = "parOutputOnAlarm",
     .label = kOutputOnAlarmLabel,
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kOutputOnAlarm)},
    {.name = "parOutputAtError",
     .label = kOutputOnAlarmLabel,
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kMilliampere),
     .type = {.code = TypeCode::Float,
              .display = "4.2f",
              .edit = "4.2f",
              .min = byRule(rules::alarmCurrentMinimum),
              .max = constant(22)},
     .validity = validWhen(rules::userSpecificAlarm)},
    {.name = "parWireType",
     .label = "|en|wire type",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = enumerated(kWireType),
     .validity = ServiceParameter},
    {.name = "parReactionLostEcho",
     .label = "|en|outp. echo loss|de|Ausg.Echoverlust|fr|sort. perte écho|es|salida pérd. eco"
              "|it|usc. perdita eco|nl|uitg.echoverlies",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kReactionLostEcho)},
    {.name = "parRampInPercentPerMin",
     .label = "|en|ramp %span/min|de|Rampe %MSp./min|fr|rampe %EM/min|es|rampa %alc./min|it|rampa %int./min"
              "|nl|helling %MB/min",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kPercentPerMinute),
     .type = {.code = TypeCode::Float,
              .display = "10.3f",
              .edit = "10.3f",
              .min = constant(-99999),
              .max = constant(99999)},
     .validity = validWhen(rules::rampOnEchoLoss)},
    {.name = "parDelayTimeOnLostEcho",
     .label = "|en|delay time|de|Verzögerungszeit|fr|temporisation|es|tiempo retardo|it|tempo di ritardo"
              "|nl|vertragingstijd",
     .help = "|en|in case of echo loss\r\nmax. 4000 sec.|de|bei Echoverlust\r\nmax. 4000 Sek."
             "|fr|si perte d'écho\r\nmax. 4000 s|es|si pérdida de eco\r\nmáx. 4000 s"
             "|it|se perdita d'eco\r\nmax. 4000 s|nl|bij echoverlies\r\nmax. 4000 s",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kSecond),
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "4.1u",
              .edit = "4.1u",
              .min = constant(0),
              .max = constant(65535)}},
    {.name = "parOutputDamping",
     .label = "|en|output damping|de|Ausgangsdämpfung|fr|amortiss. sortie|es|amortig. salida"
              "|it|smorzam. uscita|nl|uitgangsdemping",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kSecond),
     .type = {.code = TypeCode::Float, .display = "5.1f", .edit = "5.1f", .min = constant(0), .max = constant(10000)}},
    {.name = "parCommAddress",
     .label = "|en|commun. address|de|Kommunik.adresse|fr|adresse commun.|es|dirección comun."
              "|it|indirizzo comun.|nl|communic.adres",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Integer,
              .size = 1,
              .display = "%G",
              .edit = "%G",
              .min = constant(0),
              .max = constant(15)}},
    {.name = "parPreambles",
     .label = "|en|no. of preambels|de|Anzahl Präambeln|fr|nb. préambules|es|núm. preámbulos|it|n. preamboli"
              "|nl|aantal preamb.",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Integer,
              .size = 1,
              .display = "2.0i",
              .edit = "2.0i",
              .min = constant(4),
              .max = constant(20)}},
    {.name = "parThresholdMainValue",
     .label = "|en|low output limit|de|Ausg.untergrenze|fr|seuil bas sortie|es|lím. inf. salida"
              "|it|lim. inf. uscita|nl|uitg.ondergrens",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kOffOn)},
    {.name = "parCurrentOutputMode",
     .label = "|en|curr.output mode|de|Stromausg.modus|fr|mode sort. cour.|es|modo sal. corr."
              "|it|modo usc. corr.|nl|stroomuitg.modus",
     .classes = classes({8}),
     .handling = CurrentOutputSetting,
     .type = enumerated(kCurrentOutputMode)},
    {.name = "parFixedCurrentValue",
     .label = "|en|fixed cur. value|de|Stromfestwert|fr|val.courant fixe|es|valor corr. fija"
              "|it|val. corr. fissa|nl|vaste stroomw.",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kMilliampere),
     .type = {.code = TypeCode::Float, .display = "5.2f", .edit = "5.2f", .min = constant(3.8), .max = constant(20.5)},
     .validity = validWhen(rules::fixedCurrent)},
    {.name = "parSimulation",
     .label = "|en|simulation|de|Simulation|fr|simulation|es|simulación|it|simulazione|nl|simulatie",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kSimulation)},
    {.name = "parSimulationValueLevel",
     .label = kSimulationValueLabel,
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Float,
              .display = "9.3f",
              .edit = "9.3f",
              .min = converted(-2000, toDistanceUnit),
              .max = fromVariable("parAbsMaxMessDist")},
     .validity = validWhen(rules::simulatingLevel)},
    {.name = "parSimulationValueVolume",
     .label = kSimulationValueLabel,
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Float, .display = "9.3f", .edit = "9.3f", .min = kCustomerMin, .max = kCustomerMax},
     .validity = validWhen(rules::simulatingVolume)},
    {.name = "parSimulationValueCurrent",
     .label = kSimulationValueLabel,
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kMilliampere),
     .type = {.code = TypeCode::Float, .display = "5.2f", .edit = "5.2f", .min = constant(3.6), .max = constant(22)},
     .validity = validWhen(rules::simulatingCurrent)},
    {.name = "parCurrentOutput",
     .label = "|en|output current|de|Ausgangsstrom|fr|courant sortie|es|corriente salida|it|corrente uscita"
              "|nl|uitgangsstroom",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .unit = unitText(kMilliampere),
     .type = {.code = TypeCode::Float, .display = "5.2f", .edit = "5.2f"}},
    {.name = "parLanguage",
     .label = "|en|language|de|Sprache|fr|langue|es|idioma|it|lingua|nl|taal",
     .classes = classes({8}),
     .handling = ReadWrite,
     .type = enumerated(kLanguage)},
    {.name = "parBackToHome",
     .label = "|en|back to home|de|zurück zu Home|fr|retour accueil|es|volver a inicio|it|ritorno a home"
              "|nl|terug naar start",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .unit = unitText(kSecond),
     .type = {.code = TypeCode::Integer,
              .size = 2,
              .display = "4.1i",
              .edit = "4.1i",
              .min = constant(3),
              .max = constant(9999)}},
    {.name = "parSeparationCharacter",
     .label = "|en|sep. character|de|Trennzeichen|fr|séparateur|es|separador|it|separatore|nl|scheidingsteken",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kSeparationCharacter),
     .validity = validWhen(rules::decimalDisplayFormat)},
    {.name = "parApplicationParameter",
     .label = "|en|application par.|de|Anwendungsparam.|fr|param. applic.|es|parám. aplic.|it|param. applicaz."
              "|nl|applicatieparam.",
     .classes = classes({1, 9}),
     .handling = ReadOnly,
     .type = enumerated(kApplicationParameter)},
    {.name = "parTagNumber",
     .label = "|en|tag no.|de|Messstellen-Nr.|fr|n° repère|es|núm. etiqueta|it|n. tag|nl|tagnummer",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = {.code = TypeCode::Ascii, .size = 16},
     .actions = {.postEdit = kTagNumberPostEdit}},
    {.name = "parProtSoftVersionString",
     .label = "|en|protocol+sw-no.|de|Protokoll+SW-Nr.|fr|Protoc. +n°sw|es|Protokoll+SW-Nr.|it|protocol.+sw ver"
              "|nl|protoc.en SW.nr.",
     .classes = classes({8}),
     .handling = ReadOnly,
     .type = {.code = TypeCode::Ascii, .size = 16}},
    {.name = "parSerialNumber",
     .label = "|en|serial no.|de|Serien-Nr.|fr|n° série|es|núm. serie|it|n. serie|nl|serienummer",
     .classes = classes({8}),
     .handling = ServiceUnlocked,
     .type = {.code = TypeCode::Ascii, .size = 16}},
    {.name = "parDownloadMode",
     .label = "|en|download mode|de|Download-Modus|fr|mode télécharg.|es|modo descarga|it|modo download"
              "|nl|downloadmodus",
     .classes = classes({8}),
     .handling = UserUnlocked,
     .type = enumerated(kDownloadMode)},
    {.name = "par4mAValue",
     .label = "|en|4mA value|de|4mA-Wert|fr|valeur 4mA|es|valor 4mA|it|valore 4mA|nl|4mA-waarde",
     .classes = classes({8}),
     .handling = CurrentOutputSetting,
     .type = {.code = TypeCode::Float, .display = "9.3f", .edit = "9.3f", .min = kCustomerMin, .max = kCustomerMax},
     .validity = validWhen(rules::currentTurnDown)},
    {.name = "par20mAValue",
     .label = "|en|20mA value|de|20mA-Wert|fr|valeur 20mA|es|valor 20mA|it|valore 20mA|nl|20mA-waarde",
     .classes = classes({8}),
     .handling = CurrentOutputSetting,
     .type = {.code = TypeCode::Float, .display = "9.3f", .edit = "9.3f", .min = kCustomerMin, .max = kCustomerMax},
     .validity = validWhen(rules::currentTurnDown)},
};

}  // namespace

std::span<const VarRow> outputDisplayRows() { return kRows; }

}  // namespace qvr::variables
