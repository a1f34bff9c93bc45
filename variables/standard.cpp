// Positions 0 to 58 of the variable catalogue: the connection settings of
// the framework, the code tables of the HART standard (other variables copy
// their entries from them), the universal HART variables, the standard range
// and sensor variables and three helper variables.
//
// Standard HART texts carry an English default segment, then |fr|, |de| and
// |kt| segments where a translation exists; a missing segment makes the host
// fall back to the default text.
#include <array>
#include <cstddef>
#include <string_view>

#include "variables/groups.hpp"
#include "variables/hart_tables.hpp"
#include "variables/rules.hpp"

namespace qvr::variables {

namespace {

// ---------------------------------------------------------------------------
// Shared table rows and status classes

constexpr std::uint16_t kCommError = statusFlags({0, 9});
constexpr std::uint16_t kAlarm = statusFlags({0, 10});         // A codes
constexpr std::uint16_t kWarning = statusFlags({7, 8});        // W codes
constexpr std::uint16_t kProcessFatal = statusFlags({2, 10});  // E codes, not correctable
constexpr std::uint16_t kProcessCorrectable = statusFlags({2, 9});
constexpr std::uint16_t kUnusedBit = statusFlags({15});

// ---------------------------------------------------------------------------
// Framework settings (positions 0 to 3)

constexpr EnumEntryRow kDynAvailTimeEntries[] = {
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung"},
    {.value = 5, .description = "after 5 sec|de|nach 5 Sek."},
    {.value = 10, .description = "after 10 sec|de|nach 10 Sek."},
    {.value = 20, .description = "after 20 sec|de|nach 20 Sek."},
    {.value = 30, .description = "after 30 sec|de|nach 30 Sek."},
    {.value = 60, .description = "after 60 sec|de|nach 60 Sek."},
};

constexpr EnumEntryRow kStaticAvailTimeEntries[] = {
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung"},
    {.value = 120, .description = "after 2 min|de|nach 2 Min."},
    {.value = 300, .description = "after 5 min|de|nach 5 Min."},
    {.value = 600, .description = "after 10 min|de|nach 10 Min."},
    {.value = 1200, .description = "after 20 min|de|nach 20 Min."},
    {.value = 1800, .description = "after 30 min|de|nach 30 Min."},
    {.value = 3600, .description = "after 60 min|de|nach 60 Min."},
};

constexpr EnumEntryRow kRefreshOnConnectEntries[] = {
    {.value = 1, .description = "Refresh Data Set|de|Datensatz Aktualisieren"},
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung "},
};

constexpr const char* kRefreshOnConnectHelp =
    "Sets the behavior for the connect.\r\n"
    "If refresh is switched off, data that was loaded from the device in a previous session is not loaded "
    "from the device again. Update of the data is then dependend only from the refresh intervalls.\r\n"
    "If refresh is switched on, all data will be loaded from the device."
    "|de|"
    "Legt das Verhalten während eines Verbindungsaufbaus fest.\r\n"
    "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter verwendet. Die "
    "Aktualiserung der Daten ist dann abhängig von der Einstellung der Aktualisierungsintervalle.\r\n"
    "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu geladen.";

constexpr EnumEntryRow kInterfaceVersionEntries[] = {
    {.value = 252, .description = "unknown"},
    {.value = 0, .description = "PACTware IDL"},
    {.value = 1, .description = "FDT 1.2"},
};

// ---------------------------------------------------------------------------
// Code tables (positions 4 to 19)

constexpr EnumEntryRow kUniqueDeviceTypeEntries[] = {
    {.value = 0, .description = "ASCII Term|fr|Term ASCII|kt|.b.ASCII Term.e."},
    kSpecial,
    {.value = 254, .description = "Expansion|fr|Expansion|de|Expansion|kt|kakutyou"},
};

constexpr EnumEntryRow kRosemountModelEntries[] = {
    {.value = 1, .description = "3051"},         {.value = 2, .description = "3044 Temp|kt|3044 .b.Temp.e."},
    {.value = 3, .description = "1151"},         {.value = 4, .description = "Magmeter"},
    {.value = 5, .description = "2001"},         {.value = 6, .description = "3051C"},
    {.value = 11, .description = "3001L HTG"},   {.value = 12, .description = "Mag HS"},
    {.value = 13, .description = "3044C Temp"},  {.value = 14, .description = "3001C HTG"},
    {.value = 15, .description = "3051C LP"},    {.value = 16, .description = "Vortex"},
    {.value = 17, .description = "3201 SAM"},    {.value = 18, .description = "1152"},
    {.value = 19, .description = "3202 SAM"},    {.value = 20, .description = "3001S HTG"},
    {.value = 21, .description = "3095FT"},      {.value = 22, .description = "3095MV"},
    {.value = 23, .description = "544 Temp"},    {.value = 24, .description = "644 Temp"},
    {.value = 25, .description = "3144 Temp"},   {.value = 26, .description = "3244 Temp"},
    {.value = 27, .description = "3700"},        {.value = 28, .description = "3750"},
    {.value = 29, .description = "Tri-Loop"},    {.value = 30, .description = "3095C"},
    {.value = 31, .description = "3095MM"},      {.value = 32, .description = "3701"},
    {.value = 33, .description = "3300"},        {.value = 34, .description = "3702ASU"},
    {.value = 35, .description = "2088 Smart"},  {.value = 36, .description = "ProBar"},
    {.value = 37, .description = "Mass ProBar"}, {.value = 38, .description = "ProV"},
    {.value = 39, .description = "2090 Smart"},
};

constexpr EnumEntryRow kAnalyticalModelEntries[] = {
    {.value = 6, .description = "2081 pH"},   {.value = 7, .description = "2081 Cond"},
    {.value = 10, .description = "2054 pH"},  {.value = 11, .description = "2054 Cond"},
    {.value = 20, .description = "3081pH"},   {.value = 21, .description = "3081C"},
    {.value = 80, .description = "54pH/ORP"}, {.value = 81, .description = "54eC"},
};

constexpr EnumEntryRow kKayrayModelEntries[] = {
    {.value = 8, .description = "4050"},
    {.value = 9, .description = "3680 Dens"},
    {.value = 15, .description = "3280 Steam qual"},
};

constexpr EnumEntryRow kMicroMotionModelEntries[] = {
    {.value = 7, .description = "9712 Mass flo"},
    {.value = 20, .description = "9720"},
    {.value = 21, .description = "9739 Mass flo"},
    {.value = 30, .description = "9701"},
};

constexpr EnumEntryRow kTransferFunctionEntries[] = {
    {.value = 0, .description = "Linear|fr|Linear|de|Linear|kt|.b.Linear.e."},
    {.value = 1, .description = "Square Root|fr|Square Root|de|Square Root|kt|.b.Square Root.e."},
    {.value = 2,
     .description = "Square Root Third Power|fr|Square Root Third Power|de|Square Root Third Power|kt|.b.Square Root "
                    "Third Power.e."},
    {.value = 3,
     .description = "Square Root Fifth Power|fr|Square Root Fifth Power|de|Square Root Fifth Power|kt|.b.Square Root "
                    "Fifth Power.e."},
    {.value = 4, .description = "Special Curve|fr|Special Curve|de|Special Curve|kt|.b.Special Curve.e."},
    {.value = 5, .description = "Square|fr|Square|de|Square|kt|.b.Square.e."},
    {.value = 231,
     .description = "Square Root Plus Special Curve|fr|Square Root Plus Special Curve|de|Square Root Plus Special "
                    "Curve|kt|.b.Square Root Plus Special Curve.e."},
    {.value = 232,
     .description =
         "Square Root Third Power Plus Special Curve|fr|Square Root Third Power Plus Special Curve|de|Square Root "
         "Third Power Plus Special Curve|kt|.b.Square Root Third Power Plus Special Curve.e."},
    {.value = 233,
     .description =
         "Square Root Fifth Power Plus Special Curve|fr|Square Root Fifth Power Plus Special Curve|de|Square Root "
         "Fifth Power Plus Special Curve|kt|.b.Square Root Fifth Power Plus Special Curve.e."},
    kNotUsed,
    kNone,
    kUnknown,
    kSpecial,
};

constexpr EnumEntryRow kMaterialEntries[] = {
    {.value = 0, .description = "Carbon Steel|fr|Carbon Steel|de|Carbon Steel|kt|.b.Carbon Steel.e."},
    {.value = 1,
     .description = "Stainless Steel 304|fr|Stainless Steel 304|de|Stainless Steel 304|kt|.b.Stainless Steel 304.e."},
    {.value = 2,
     .description = "Stainless Steel 316|fr|Stainless Steel 316|de|Stainless Steel 316|kt|.b.Stainless Steel 316.e."},
    {.value = 3, .description = "Hastelloy C|fr|Hastelloy C|de|Hastelloy C|kt|.b.Hastelloy C.e."},
    {.value = 4, .description = "Monel|fr|Monel|de|Monel|kt|.b.Monel.e."},
    {.value = 5, .description = "Tantalum|fr|Tantalum|de|Tantalum|kt|.b.Tantalum.e."},
    {.value = 6, .description = "Titanium|fr|Titanium|de|Titanium|kt|.b.Titanium.e."},
    {.value = 7, .description = "Pt-Ir|fr|Pt-Ir|de|Pt-Ir|kt|.b.Pt-Ir.e."},
    {.value = 8, .description = "Alloy 20|fr|Alloy 20|de|Alloy 20|kt|.b.Alloy 20.e."},
    {.value = 9, .description = "Co-Cr-Ni|fr|Co-Cr-Ni|de|Co-Cr-Ni|kt|.b.Co-Cr-Ni.e."},
    {.value = 10, .description = "PTFE|fr|PTFE|de|PTFE|kt|.b.PTFE.e."},
    {.value = 11, .description = "Viton|fr|Viton|de|Viton|kt|.b.Viton.e."},
    {.value = 12, .description = "Buna-N|fr|Buna-N|de|Buna-N|kt|.b.Buna-N.e."},
    {.value = 13, .description = "Ethyl-Prop|fr|Ethyl-Prop|de|Ethyl-Prop|kt|.b.Ethyl-Prop.e."},
    {.value = 14, .description = "Urethane|fr|Urethane|de|Urethane|kt|.b.Urethane.e."},
    {.value = 15, .description = "Gold Monel|fr|Gold Monel|de|Gold Monel|kt|.b.Gold Monel.e."},
    {.value = 16, .description = "Tefzel|fr|Tefzel|de|Tefzel|kt|.b.Tefzel.e."},
    {.value = 17, .description = "Ryton|fr|Ryton|de|Ryton|kt|.b.Ryton.e."},
    {.value = 18, .description = "Ceramic|fr|Ceramic|de|Ceramic|kt|.b.Ceramic.e."},
    {.value = 19,
     .description =
         "Stainless Steel 316L|fr|Stainless Steel 316L|de|Stainless Steel 316L|kt|.b.Stainless Steel 316L.e."},
    {.value = 20, .description = "PVC|fr|PVC|de|PVC|kt|.b.PVC.e."},
    {.value = 21, .description = "Nitrile Rubber|fr|Nitrile Rubber|de|Nitrile Rubber|kt|.b.Nitrile Rubber.e."},
    {.value = 22, .description = "Kalrez|fr|Kalrez|de|Kalrez|kt|.b.Kalrez.e."},
    {.value = 23, .description = "Inconel|fr|Inconel|de|Inconel|kt|.b.Inconel.e."},
    {.value = 24, .description = "Kynar|fr|Kynar|de|Kynar|kt|.b.Kynar.e."},
    {.value = 25, .description = "Aluminium|fr|Aluminium|de|Aluminium|kt|.b.Aluminium.e."},
    {.value = 26, .description = "Nickel|fr|Nickel|de|Nickel|kt|.b.Nickel.e."},
    {.value = 27, .description = "FEP|fr|FEP|de|FEP|kt|.b.FEP.e."},
    {.value = 28,
     .description =
         "Stainless Steel 316 Ti|fr|Stainless Steel 316 Ti|de|Stainless Steel 316 Ti|kt|.b.Stainless Steel 316 Ti.e."},
    {.value = 30, .description = "Hastelloy C276|fr|Hastelloy C276|de|Hastelloy C276|kt|.b.Hastelloy C276.e."},
    {.value = 31, .description = "Klinger C4401|fr|Klinger C4401|de|Klinger C4401|kt|.b.Klinger C4401.e."},
    {.value = 32, .description = "Thermotork|fr|Thermotork|de|Thermotork|kt|.b.Thermotork.e."},
    {.value = 33, .description = "Grafoil|fr|Grafoil|de|Grafoil|kt|.b.Grafoil.e."},
    {.value = 34,
     .description =
         "PTFE Coated 316L SST|fr|PTFE Coated 316L SST|de|PTFE Coated 316L SST|kt|.b.PTFE Coated 316L SST.e."},
    {.value = 35,
     .description = "Gold Plated Hastelloy C276|fr|Gold Plated Hastelloy C276|de|Gold Plated Hastelloy C276|kt|.b.Gold "
                    "Plated Hastelloy C276.e."},
    {.value = 36, .description = "PTFE Glass|fr|PTFE Glass|de|PTFE Glass|kt|.b.PTFE Glass.e."},
    {.value = 37, .description = "PTFE Graphite|fr|PTFE Graphite|de|PTFE Graphite|kt|.b.PTFE Graphite.e."},
    {.value = 234, .description = "PTFE Hastelloy|fr|PTFE Hastelloy|de|PTFE Hastelloy|kt|.b.PTFE Hastelloy.e."},
    {.value = 235,
     .description =
         "Stainless Steel CF 8M|fr|Stainless Steel CF 8M|de|Stainless Steel CF 8M|kt|.b.Stainless Steel CF 8M.e."},
    {.value = 236,
     .description =
         "Hastelloy Nitrile SST|fr|Hastelloy Nitrile SST|de|Hastelloy Nitrile SST|kt|.b.Hastelloy Nitrile SST.e."},
    {.value = 237, .description = "Gold Plated SST|fr|Gold Plated SST|de|Gold Plated SST|kt|.b.Gold Plated SST.e."},
    {.value = 239, .description = "Monel 400|fr|Monel 400|de|Monel 400|kt|.b.Monel 400.e."},
    kNotUsed,
    kNone,
    kUnknown,
    kSpecial,
};

constexpr EnumEntryRow kAlarmSelectionEntries[] = {
    {.value = 0, .description = "High|fr|High|de|High|kt|.b.High.e."},
    {.value = 1, .description = "Low|fr|Low|de|Low|kt|.b.Low.e."},
    {.value = 239,
     .description =
         "Hold Last Output Value|fr|Hold Last Output Value|de|Hold Last Output Value|kt|.b.Hold Last Output Value.e."},
    kNotUsed,
    kNone,
    kUnknown,
    kSpecial,
};

constexpr EnumEntryRow kWriteProtectCodeEntries[] = {
    {.value = 0, .description = "No|fr|No|de|No|kt|.b.No.e."},
    {.value = 1, .description = "Yes|fr|Yes|de|Yes|kt|.b.Yes.e."},
    kNotUsed,
    kNone,
    kUnknown,
    kSpecial,
};

constexpr EnumEntryRow kBurstModeControlEntries[] = {
    {.value = 0, .description = "Off|fr|Arrêt|de|Aus|kt|.b.Off.e."},
    {.value = 1, .description = "On|fr|Marche|de|Ein|kt|.b.On.e."},
    kNotUsed,
    kNone,
    kUnknown,
    kSpecial,
};

constexpr EnumEntryRow kPhysicalSignalingEntries[] = {
    {.value = 0, .description = "Bell 202 Current|fr|Bell 202 Current|de|Bell 202 Current|kt|.b.Bell 202 Current.e."},
    {.value = 1, .description = "Bell 202 Voltage|fr|Bell 202 Voltage|de|Bell 202 Voltage|kt|.b.Bell 202 Voltage.e."},
    {.value = 2, .description = "RS-485|fr|RS-485|de|RS-485|kt|.b.RS-485.e."},
    {.value = 3, .description = "RS-232|fr|RS-232|de|RS-232|kt|.b.RS-232.e."},
    {.value = 6, .description = "Special|fr|Special|de|Special|kt|.b.Special.e."},
};

constexpr EnumEntryRow kFlagAssignmentEntries[] = {
    {.value = 1,
     .description = "Multi-Sensor Field Device|fr|Multi-Sensor Field Device|de|Multi-Sensor Field "
                    "Device|kt|.b.Multi-Sensor Field Device.e."},
    {.value = 2, .description = "EEPROM Control|fr|EEPROM Control|de|EEPROM Control|kt|.b.EEPROM Control.e."},
    {.value = 4,
     .description =
         "Protocol Bridge Device|fr|Protocol Bridge Device|de|Protocol Bridge Device|kt|.b.Protocol Bridge Device.e."},
};

constexpr EnumEntryRow kOperatingModeEntries[] = {
    {.value = 0, .description = "None|fr|None|de|None|kt|.b.None.e."}, kNotUsed, kNone, kUnknown, kSpecial,
};

constexpr EnumEntryRow kAnalogOutputNumberEntries[] = {
    {.value = 1, .description = "Analog Channel 1|fr|Analog Channel 1|de|Analog Channel 1|kt|.b.Analog Channel 1.e."},
    {.value = 2, .description = "Analog Channel 2|fr|Analog Channel 2|de|Analog Channel 2|kt|.b.Analog Channel 2.e."},
    {.value = 3, .description = "Analog Channel 3|fr|Analog Channel 3|de|Analog Channel 3|kt|.b.Analog Channel 3.e."},
    {.value = 4, .description = "Analog Channel 4|fr|Analog Channel 4|de|Analog Channel 4|kt|.b.Analog Channel 4.e."},
};

// ---------------------------------------------------------------------------
// Universal HART variables (positions 20 to 49)

constexpr EnumEntryRow kResponseCodeEntries[] = {
    {.value = 0, .description = "Success|fr|Succès|de|Erfolg|kt|seikou"},
};

constexpr BitEntryRow kCommStatusBits[] = {
    {.bit = 2,
     .description = "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-",
     .statusFlags = kCommError},
    {.bit = 8,
     .description = "Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler",
     .statusFlags = kCommError},
    {.bit = 16,
     .description = "Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-",
     .statusFlags = kCommError},
    {.bit = 32,
     .description = "Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-",
     .statusFlags = kCommError},
    {.bit = 64,
     .description = "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl",
     .statusFlags = kCommError},
};

constexpr BitEntryRow kDeviceStatusBits[] = {
    {.bit = 1,
     .description = "Process applied to the primary variable is outside the operating limits of the field device",
     .output = OutputFlag::Bad,
     .outputKind = 0},
    {.bit = 2,
     .description = "Process applied to the non-primary variable is outside the operating limits of the field device",
     .output = OutputFlag::Bad,
     .outputKind = 0},
    {.bit = 4,
     .description = "Analog output 1 and its digital representation are outside the operating range limits, and "
                    "not responding to input",
     .output = OutputFlag::Bad,
     .outputKind = 2},
    {.bit = 8,
     .description =
         "Analog output 1 and its digital representation are in fixed mode, and not responsive to input changes",
     .output = OutputFlag::Manual,
     .outputKind = 2},
    {.bit = 16, .description = "Field device has more status available", .statusFlags = statusFlags({13})},
    {.bit = 32,
     .description = "A reset or self test of the field device has occurred, or power has been removed and reapplied",
     .statusFlags = statusFlags({5})},
    {.bit = 64,
     .description = "A modification has been made to the configuration of the field device",
     .statusFlags = statusFlags({5, 15})},
    {.bit = 128,
     .description = "Field device has malfunctioned due to a hardware error or failure",
     .statusFlags = statusFlags({13})},
};

constexpr EnumEntryRow kManufacturerIdEntries[] = {
    {.value = 154, .description = "Korvantis|kt|.b.Korvantis.e."},
};

constexpr EnumEntryRow kDeviceTypeEntries[] = {
    {.value = 15, .description = "QLR2xx"},
};

constexpr EnumEntryRow kPhysicalSignalingCodeEntries[] = {
    {.value = 0, .copyFrom = "physical_signaling_codes"},
    {.value = 1, .copyFrom = "physical_signaling_codes"},
    {.value = 2, .copyFrom = "physical_signaling_codes"},
};

constexpr BitEntryRow kDeviceFlagBits[] = {
    {.bit = 1, .copyFrom = "flag_assignment"},
    {.bit = 2, .copyFrom = "flag_assignment"},
    {.bit = 4, .copyFrom = "flag_assignment"},
};

constexpr std::string_view kAddressPostEdit[] = {"address_post_edit_action"};
constexpr std::string_view kTagPostEdit[] = {"tag_post_edit_action"};
constexpr std::string_view kSetIsOnline[] = {"setIsOnline"};

constexpr EnumEntryRow kWriteProtectEntries[] = {
    {.value = 0, .copyFrom = "write_protect_code"},   {.value = 1, .copyFrom = "write_protect_code"},
    {.value = 250, .copyFrom = "write_protect_code"}, {.value = 251, .copyFrom = "write_protect_code"},
    {.value = 252, .copyFrom = "write_protect_code"}, {.value = 253, .copyFrom = "write_protect_code"},
};

// Distributors: manufacturer codes 1 to 74, 100 and 250 to 253, ascending.
constexpr auto makeDistributorEntries() {
  std::array<EnumEntryRow, 79> entries{};
  std::size_t n = 0;
  const auto add = [&](std::int32_t v) {
    entries[n++] = EnumEntryRow{.value = v, .copyFrom = "company_identification_code"};
  };
  for (std::int32_t v = 1; v <= 74; ++v) add(v);
  add(100);
  for (std::int32_t v = 250; v <= 253; ++v) add(v);
  return entries;
}
constexpr auto kDistributorEntries = makeDistributorEntries();

// Transmitter-specific status bytes 1 to 6. The descriptions carry English,
// German, French and Italian sections (terms: glossary.md).
constexpr BitEntryRow kXmtrStatus0Bits[] = {
    {.bit = 1, .statusFlags = kUnusedBit},
    {.bit = 2,
     .description = "|en|A111    electronics defect"
                    "|de|A111    Elektronik defekt"
                    "|fr|A111    défaut électronique"
                    "|it|A111    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 4,
     .description = "|en|A113    electronics defect"
                    "|de|A113    Elektronik defekt"
                    "|fr|A113    défaut électronique"
                    "|it|A113    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 8,
     .description = "|en|A114    electronics defect"
                    "|de|A114    Elektronik defekt"
                    "|fr|A114    défaut électronique"
                    "|it|A114    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 16,
     .description = "|en|A164    electronics defect"
                    "|de|A164    Elektronik defekt"
                    "|fr|A164    défaut électronique"
                    "|it|A164    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 32,
     .description = "|en|A102    checksum error - general reset & new calibr.required"
                    "|de|A102    Prüfsummenfehler - Totalreset & neuer Abgleich nötig"
                    "|fr|A102    erreur checksum - reset général et réétalonnage requis"
                    "|it|A102    errore checksum - reset generale e nuova taratura",
     .statusFlags = kAlarm},
    {.bit = 64,
     .description = "|en|A121    electronics defect"
                    "|de|A121    Elektronik defekt"
                    "|fr|A121    défaut électronique"
                    "|it|A121    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 128,
     .description = "|en|A171    electronics defect"
                    "|de|A171    Elektronik defekt"
                    "|fr|A171    défaut électronique"
                    "|it|A171    guasto elettronica",
     .statusFlags = kAlarm},
};

constexpr BitEntryRow kXmtrStatus1Bits[] = {
    {.bit = 1,
     .description = "|en|A110    checksum error - general reset & new calibr.required"
                    "|de|A110    Prüfsummenfehler - Totalreset & neuer Abgleich nötig"
                    "|fr|A110    erreur checksum - reset général et réétalonnage requis"
                    "|it|A110    errore checksum - reset generale e nuova taratura",
     .statusFlags = kAlarm},
    {.bit = 2,
     .description = "|en|A160    checksum error - general reset & new calibr.required"
                    "|de|A160    Prüfsummenfehler - Totalreset & neuer Abgleich nötig"
                    "|fr|A160    erreur checksum - reset général et réétalonnage requis"
                    "|it|A160    errore checksum - reset generale e nuova taratura",
     .statusFlags = kAlarm},
    {.bit = 4,
     .description = "|en|A155    electronics defect"
                    "|de|A155    Elektronik defekt"
                    "|fr|A155    défaut électronique"
                    "|it|A155    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 8,
     .description = "|en|A231    sensor 1 defect - check connection"
                    "|de|A231    Sensor 1 defekt - Anschluss prüfen"
                    "|fr|A231    défaut capteur 1 - vérifier connexion"
                    "|it|A231    guasto sensore 1 - verificare collegamento",
     .statusFlags = kAlarm},
    {.bit = 16,
     .description = "|en|A115    electronics defect"
                    "|de|A115    Elektronik defekt"
                    "|fr|A115    défaut électronique"
                    "|it|A115    guasto elettronica",
     .statusFlags = kAlarm},
    {.bit = 32,
     .description = "|en|A272    electronics defect - amplifier"
                    "|de|A272    Elektronik defekt - Verstärker"
                    "|fr|A272    défaut électronique - amplificateur"
                    "|it|A272    guasto elettronica - amplificatore",
     .statusFlags = kAlarm},
    {.bit = 64,
     .description = "|en|A106    downloading - please wait"
                    "|de|A106    Download - bitte warten"
                    "|fr|A106    téléchargement - patientez"
                    "|it|A106    download - attendere",
     .statusFlags = kAlarm},
    {.bit = 128,
     .description = "|en|A116    download error - repeat download"
                    "|de|A116    Downloadfehler - neuer Download"
                    "|fr|A116    erreur téléchargement - nouveau téléchargement"
                    "|it|A116    errore download - ripetere download",
     .statusFlags = kAlarm},
};

constexpr BitEntryRow kXmtrStatus2Bits[] = {
    {.bit = 1,
     .description = "|en|E641    no usable echo channel 1 - check calibr."
                    "|de|E641    kein Nutzecho Kanal 1 - Abgleich prüfen"
                    "|fr|E641    pas d'écho utile voie 1 - vérifier étalonnage"
                    "|it|E641    manca eco utile canale 1 - verificare taratura",
     .statusFlags = kProcessFatal},
    {.bit = 2,
     .description = "|en|A671    linearisation ch1 not complete, not usable"
                    "|de|A671    Linearisierung K1 unvollständig, ungültig"
                    "|fr|A671    linéarisation v.1 incomplète, invalide"
                    "|it|A671    linearizzazione can.1 incompleta, non valida",
     .statusFlags = kAlarm},
    {.bit = 4,
     .description = "|en|E651    level in safety distance - risk of overspill"
                    "|de|E651    Füllstand im Sicherheitsabstand - Überfüllgefahr"
                    "|fr|E651    niveau en distance de sécurité - risque de débordement"
                    "|it|E651    livello in distanza di sicurezza - rischio di tracimazione",
     .statusFlags = kProcessFatal},
    {.bit = 8,
     .description = "|en|A270    custody switch undef - check position"
                    "|de|A270    Eichschalter undefiniert - Stellung prüfen"
                    "|fr|A270    commutateur métrologie indéfini - vérifier position"
                    "|it|A270    interruttore fiscale indefinito - verificare posizione",
     .statusFlags = kAlarm},
    {.bit = 16,
     .description = "|en|E641    no usable echo channel 1 - check calibr."
                    "|de|E641    kein Nutzecho Kanal 1 - Abgleich prüfen"
                    "|fr|E641    pas d'écho utile voie 1 - vérifier étalonnage"
                    "|it|E641    manca eco utile canale 1 - verificare taratura",
     .statusFlags = kProcessCorrectable},
    {.bit = 32,
     .description = "|en|E651    level in safety distance - risk of overspill"
                    "|de|E651    Füllstand im Sicherheitsabstand - Überfüllgefahr"
                    "|fr|E651    niveau en distance de sécurité - risque de débordement"
                    "|it|E651    livello in distanza di sicurezza - rischio di tracimazione",
     .statusFlags = kProcessCorrectable},
    {.bit = 64,
     .description = "|en|W271    reduced accuracy - check installation"
                    "|de|W271    reduzierte Genauigkeit - Einbau prüfen"
                    "|fr|W271    précision réduite - vérifier montage"
                    "|it|W271    precisione ridotta - verificare montaggio",
     .statusFlags = kWarning},
    {.bit = 128,
     .description = "|en|W273    reduced accuracy"
                    "|de|W273    reduzierte Genauigkeit"
                    "|fr|W273    précision réduite"
                    "|it|W273    precisione ridotta",
     .statusFlags = kWarning},
};

constexpr BitEntryRow kXmtrStatus3Bits[] = {
    {.bit = 1,
     .description = "|en|W274    reduced accuracy - check pipe diameter"
                    "|de|W274    reduzierte Genauigkeit - Rohrdurchmesser prüfen"
                    "|fr|W274    précision réduite - vérifier diamètre tube"
                    "|it|W274    precisione ridotta - verificare diametro tubo",
     .statusFlags = kWarning},
    {.bit = 2,
     .description = "|en|W275    electronics defect - factory settings"
                    "|de|W275    Elektronik defekt - Werkseinstellung"
                    "|fr|W275    défaut électronique - réglages usine"
                    "|it|W275    guasto elettronica - impostazioni di fabbrica",
     .statusFlags = kWarning},
    {.bit = 4,
     .description = "|en|W681    current ch1 out of range"
                    "|de|W681    Strom K1 außer Bereich"
                    "|fr|W681    courant v.1 hors plage"
                    "|it|W681    corrente can.1 fuori campo",
     .statusFlags = kWarning},
    {.bit = 8,
     .description = "|en|W512    recording of mapping - please wait"
                    "|de|W512    Aufnahme Ausblendung - bitte warten"
                    "|fr|W512    enregistrement cartographie - patientez"
                    "|it|W512    registrazione mappatura - attendere",
     .statusFlags = kWarning},
    {.bit = 16,
     .description = "|en|W511    no factory calibration ch1"
                    "|de|W511    kein Werksabgleich K1"
                    "|fr|W511    sans étalonnage usine v.1"
                    "|it|W511    manca taratura di fabbrica can.1",
     .statusFlags = kWarning},
    {.bit = 32,
     .description = "|en|W611    less than 2 linearisation points for channel 1"
                    "|de|W611    weniger als 2 Linearisierungspunkte für Kanal 1"
                    "|fr|W611    moins de 2 points de linéarisation pour voie 1"
                    "|it|W611    meno di 2 punti di linearizzazione per canale 1",
     .statusFlags = kWarning},
    {.bit = 64,
     .description = "|en|W601    linearisation ch1 - curve not monotone"
                    "|de|W601    Linearisierung K1 - Kurve nicht monoton"
                    "|fr|W601    linéarisation v.1 - courbe non monotone"
                    "|it|W601    linearizzazione can.1 - curva non monotona",
     .statusFlags = kWarning},
    {.bit = 128,
     .description = "|en|W621    simulation ch. 1 - on"
                    "|de|W621    Simulation K1 - ein"
                    "|fr|W621    simulation v.1 - marche"
                    "|it|W621    simulazione can.1 - attiva",
     .statusFlags = kWarning},
};

constexpr BitEntryRow kXmtrStatus4Bits[] = {
    {.bit = 1,
     .description = "|en|W103    initialising - please wait"
                    "|de|W103    Initialisierung - bitte warten"
                    "|fr|W103    initialisation - patientez"
                    "|it|W103    inizializzazione - attendere",
     .statusFlags = kWarning},
    {.bit = 2,
     .description = "|en|W153    initialising - please wait"
                    "|de|W153    Initialisierung - bitte warten"
                    "|fr|W153    initialisation - patientez"
                    "|it|W153    inizializzazione - attendere",
     .statusFlags = kWarning},
    {.bit = 4, .statusFlags = kUnusedBit},
    {.bit = 8, .statusFlags = kUnusedBit},
    {.bit = 16, .statusFlags = kUnusedBit},
    {.bit = 32, .statusFlags = kUnusedBit},
    {.bit = 64, .statusFlags = kUnusedBit},
    {.bit = 128, .statusFlags = kUnusedBit},
};

constexpr BitEntryRow kXmtrStatus5Bits[] = {
    {.bit = 1, .statusFlags = kUnusedBit},  {.bit = 2, .statusFlags = kUnusedBit},
    {.bit = 4, .statusFlags = kUnusedBit},  {.bit = 8, .statusFlags = kUnusedBit},
    {.bit = 16, .statusFlags = kUnusedBit}, {.bit = 32, .statusFlags = kUnusedBit},
    {.bit = 64, .statusFlags = kUnusedBit}, {.bit = 128, .statusFlags = kUnusedBit},
};

constexpr EnumEntryRow kBurstCommandEntries[] = {
    {.value = 1, .description = "PV|fr|Variable principale|de|Hauptvariable|kt|.b.PV.e."},
    {.value = 2, .description = "% range/current|fr|% échelle & courant|de|% Meßspanne/Strom|kt|% rennzi/dennryuu"},
    {.value = 3,
     .description = "Process vars/crnt|fr|Var proc/courant|de|Proz.variab/Strom|kt|purosesu bariaburu/dennryuu"},
};

constexpr EnumEntryRow kBurstModeSelectEntries[] = {
    {.value = 1, .description = "On|fr|Marche|de|Ein|kt|.b.On.e."},
    {.value = 0, .description = "Off|fr|Arrêt|de|Aus|kt|.b.Off.e."},
};

// ---------------------------------------------------------------------------
// Range, sensor and helper variables (positions 50 to 58)

// The device reports its linearisation mode in the transfer-function field.
constexpr EnumEntryRow kOutputTransferFunctionEntries[] = {
    {.value = 0, .copyFrom = "transfer_function_code"},
    {.value = 245, .description = "|en|horizonzal zyl.|de|zylindrisch liegend        "},
    {.value = 241, .description = "|en|manual|de|manuell"},
    {.value = 242, .description = "|en|semi automatic|de|halbautomatisch"},
    {.value = 4, .description = "|en|activate table|de|Tabelle aktivieren"},
    {.value = 243, .description = "|en|clear table|de|Tabelle loeschen"},
};

constexpr EnumEntryRow kNulUnitEntries[] = {
    {.value = 251, .description = "none"},
};

// ---------------------------------------------------------------------------
// Type shorthands

// ---------------------------------------------------------------------------
// The rows, in declaration order

// Built on first use: two code tables come from other translation units.
std::span<const VarRow> rows() {
  static const VarRow kRows[] = {
      // 0 to 3: framework settings
      {.name = "__QVR__DynAvailTime",
       .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
       .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung "
               "dynamischer Parameter",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kDynAvailTimeEntries, 1)},
      {.name = "__QVR__StaticAvailTime",
       .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
       .help = "timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung "
               "statischer Parameter",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kStaticAvailTimeEntries, 2)},
      {.name = "__QVR__RefreshOnConnect",
       .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
       .help = kRefreshOnConnectHelp,
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kRefreshOnConnectEntries, 1)},
      {.name = "__QVR__InterfaceVersion",
       .label = "Interface Version",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kInterfaceVersionEntries, 1)},

      // 4 to 19: code tables
      {.name = "unique_device_type_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kUniqueDeviceTypeEntries, 1)},
      {.name = "rosemount_model_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kRosemountModelEntries, 1)},
      {.name = "rosemount_analytical_model_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kAnalyticalModelEntries, 1)},
      {.name = "kayray_model_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kKayrayModelEntries, 1)},
      {.name = "micro_motion_model_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kMicroMotionModelEntries, 1)},
      {.name = "units_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(engineeringUnitEntries())},
      {.name = "transfer_function_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kTransferFunctionEntries, 1)},
      {.name = "material_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kMaterialEntries, 1)},
      {.name = "alarm_selection_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kAlarmSelectionEntries, 1)},
      {.name = "write_protect_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kWriteProtectCodeEntries, 1)},
      {.name = "company_identification_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(manufacturerEntries())},
      {.name = "burst_mode_control_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kBurstModeControlEntries, 1)},
      {.name = "physical_signaling_codes",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kPhysicalSignalingEntries, 1)},
      {.name = "flag_assignment",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kFlagAssignmentEntries, 1)},
      {.name = "operating_mode_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kOperatingModeEntries, 1)},
      {.name = "analog_output_numbers_code",
       .classes = classes({12}),
       .handling = Untouched,
       .type = enumerated(kAnalogOutputNumberEntries, 1)},

      // 20 to 49: universal HART variables
      {.name = "response_code",
       .help = "Command Specific Response Code- Data that is returned in the Field Device response, that "
               "indicates the relative success of the Command sent in the Host request. This information may "
               "relate to the Data of the Host request or to the command itself.",
       .classes = classes({10, 12}),
       .handling = Untouched,
       .type = enumerated(kResponseCodeEntries, 1)},
      {.name = "comm_status",
       .help = "Communications Error Summary- The Field Device has detected the following error condition while "
               "attempting to receive the Host request. Therefore the Command was not accepted, and the Host "
               "request caused no change to occur in the Field Device.",
       .classes = classes({7, 9, 10}),
       .handling = Untouched,
       .type = bitEnumerated(kCommStatusBits)},
      {.name = "device_status",
       .label = "Device status|de|Gerätestatus",
       .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field "
               "Device relating to: its hardware / the validity of a variable / its operating status / an "
               "internal process.",
       .classes = classes({7, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kDeviceStatusBits),
       .actions = {.postRead = kSetIsOnline}},
      {.name = "manufacturer_id",
       .label = "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
       .help = "Manufacturer Identification Code- References a specific manufacturer, which is usually a company "
               "name, that is responsible for the manufacture of this Field Device.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = enumerated(kManufacturerIdEntries, 1)},
      {.name = "device_type",
       .label = "Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu",
       .help = "Model- References the type of Field Device, usually an advertised model number, that is unique "
               "to a single manufacturer.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = enumerated(kDeviceTypeEntries, 1)},
      {.name = "request_preambles",
       .label = "Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu",
       .help = "Number of Request Preambles- Number of Preambles required from the Host request by the Field "
               "Device.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .min = constant(2), .max = constant(20)}},
      {.name = "universal_revision",
       .label = "Universal rev|fr|Indice universel|de|Universal Rev.|kt|yuniba-saru rebizyonn",
       .help = "Universal Revision- Revision of the Universal Device Description, that the Field Device conforms "
               "to.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .max = constant(253)}},
      {.name = "transmitter_revision",
       .label = "Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn",
       .help = "Field Device Revision- Revision of the Field Device Specific Device Description, that the Field "
               "Device conforms to.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .min = constant(4), .max = constant(4)}},
      {.name = "software_revision",
       .label = "Software rev|fr|Indice logiciel|de|Software Rev.|kt|sohutowhea rebizyonn",
       .help = "Field Device Software Revision- This revision corresponds to the software or firmware, that is "
               "embedded in the Field Device.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .max = constant(253)}},
      {.name = "hardware_revision",
       .label = "Hardware rev|fr|Indice matériel|de|Hardware Rev.|kt|ha-dowhea rebizyonn",
       .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .min = constant(0), .max = constant(29)}},
      {.name = "physical_signaling_code",
       .label = "Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do",
       .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that "
               "has been implemented in the hardware that is responsible for the HART Communication port.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = enumerated(kPhysicalSignalingCodeEntries, 1)},
      {.name = "device_flags",
       .label = "Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi",
       .help = "Field Device Flags- Describes special features of the Field Device that affect the Data Link "
               "Layer.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = bitEnumerated(kDeviceFlagBits)},
      {.name = "device_id",
       .label = "Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.",
       .help = "Field Device Identification- Uniquely identifies the Field Device when combined with the "
               "Manufacturer Identification and Device Type. Therefore, this variable cannot be modified by the "
               "Host user.",
       .classes = classes({7}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 3}},
      {.name = "polling_address",
       .label = "Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu",
       .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable by the User "
               "to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog "
               "Output 1).",
       .classes = classes({7}),
       .handling = WriteOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .max = constant(15)},
       .actions = {.postEdit = kAddressPostEdit, .postRead = kAddressPostEdit}},
      {.name = "tag",
       .label = "Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu",
       .help = "Tag- Text that is associated with the Field Device installation. This text can be used by the "
               "user in any way. A recommended use is as a unique label to a plant that correlates to a Field "
               "Device label: a plant drawing, or on a Control System. This variable is also used as a type of "
               "data link layer address handle.",
       .classes = classes({8}),
       .handling = Untouched,
       .type = {.code = TypeCode::PackedAscii, .size = 8},
       .actions = {.postEdit = kTagPostEdit}},
      {.name = "message",
       .label = "Message|fr|Message|de|Nachricht|kt|meltuse-zi",
       .help = "Message- Text that is associated with the Field Device. This text can be used by the user in any "
               "way. There is no recommended use.",
       .classes = classes({8}),
       .handling = UserUnlocked,
       .type = {.code = TypeCode::PackedAscii, .size = 32}},
      {.name = "descriptor",
       .label = "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutu",
       .help = "Descriptor- Text that is associated with the Field Device. This text can be used by the user in "
               "any way. There is no specific recommended use.",
       .classes = classes({8}),
       .handling = UserUnlocked,
       .type = {.code = TypeCode::PackedAscii, .size = 16}},
      {.name = "date",
       .label = "Date|fr|Date|de|Datum|kt|hiduke",
       .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the "
               "user in any way. There is no specific recommended use.",
       .classes = classes({8}),
       .handling = UserUnlocked,
       .type = {.code = TypeCode::Date, .size = 3}},
      {.name = "write_protect",
       .label = "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi",
       .help = "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether "
               "commands that cause actions, to be performed in the Field Device, can or cannot occur. Depending "
               "on the Field Device, this is a mode that is controllable by the user, either via the Field Device "
               "hardware or the HART Protocol.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = enumerated(kWriteProtectEntries, 1)},
      {.name = "private_label_distributor",
       .label = "Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-",
       .help = "Private Label Distributor- References the company that is responsible for the distribution of "
               "this Field Device to customers.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = enumerated(kDistributorEntries, 1)},
      {.name = "final_assembly_number",
       .label = "Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou",
       .help = "Final Assembly Number- Number that is used for identification purposes, and is associated with "
               "the overall Field Device.",
       .classes = classes({8}),
       .handling = Untouched,
       .type = {.code = TypeCode::Unsigned, .size = 3, .display = "6u", .edit = "6u"}},
      {.name = "xmtr_specific_status_0",
       .label = "Status group 1|fr|Groupe états 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1",
       .help = "Field Device Specific Status Byte 1- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus0Bits)},
      {.name = "xmtr_specific_status_1",
       .label = "Status group 2|fr|Groupe états 2|de|Zustandsgruppe 2|kt|sute-tasu guru-pu2",
       .help = "Field Device Specific Status Byte 2- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus1Bits)},
      {.name = "xmtr_specific_status_2",
       .label = "Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3",
       .help = "Field Device Specific Status Byte 3- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus2Bits)},
      {.name = "xmtr_specific_status_3",
       .label = "Status group 4|fr|Groupe états 4|de|Zustandsgruppe 4|kt|sute-tasu guru-pu4",
       .help = "Field Device Specific Status Byte 4- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus3Bits)},
      {.name = "xmtr_specific_status_4",
       .label = "Status group 5|fr|Groupe états 5|de|Zustandsgruppe 5|kt|sute-tasu guru-pu5",
       .help = "Field Device Specific Status Byte 5- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus4Bits)},
      {.name = "xmtr_specific_status_5",
       .label = "Status group 6|fr|Groupe états 6|de|Zustandsgruppe 6|kt|sute-tasu guru-pu6",
       .help = "Field Device Specific Status Byte 6- Data that has Field Device status information relating to: "
               "failures / warnings / status of process's.",
       .classes = classes({8, 9, 10}),
       .handling = ReadOnly,
       .type = bitEnumerated(kXmtrStatus5Bits)},
      {.name = "response_preambles",
       .label = "Num resp preams|fr|Nbre préamb req|de|Anz.Antw.Einl.|kt|puriannburusuu",
       .help = "Number of Response Preambles- Number of Preambles to be sent in the response message from the "
               "Field Device to the Host.",
       .classes = classes({7}),
       .handling = WriteOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1}},
      {.name = "burst_command_number",
       .label = "Burst option|fr|Option rafale|de|Burst-Option|kt|ba-suto opusyonn",
       .help = "Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled.",
       .classes = classes({7}),
       .handling = WriteOnly,
       .type = enumerated(kBurstCommandEntries, 1)},
      {.name = "burst_mode_select",
       .label = "Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do",
       .help = "Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the "
               "Field Device will generate HART messages on the Link without individual requests from the Host.",
       .classes = classes({7}),
       .handling = WriteOnly,
       .type = enumerated(kBurstModeSelectEntries, 1)},

      // 50 to 58: range, sensor and helper variables
      {.name = "percent_range",
       .label = "PERCENT RANGE",
       .classes = classes({8}),
       .handling = ReadOnly,
       .unit = unitText("%"),
       .type = {.code = TypeCode::Float, .display = "6.1f"}},
      {.name = "output_transfer_function",
       .label = "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = enumerated(kOutputTransferFunctionEntries, 1)},
      {.name = "sensor_minimum_span",
       .label = "MIN. SPAN",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Float, .display = "6.1f"}},
      {.name = "sensor_lower_limit",
       .label = "LOW SENSOR LIMIT",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Float, .display = ".4f"}},
      {.name = "sensor_upper_limit",
       .label = "HIGH SENSOR LIMIT",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Float, .display = ".4f"}},
      {.name = "sensor_serial_number",
       .label = "SERIAL-NO. SENS.",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 3, .display = "7u"}},
      {.name = "format",
       .label = "FORMAT",
       .classes = classes({0}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Unsigned, .size = 1, .display = "01u", .min = constant(0), .max = constant(4)}},
      {.name = "nul_unit",
       .label = "NUL_UNIT",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = enumerated(kNulUnitEntries, 1)},
      {.name = "dummy_float",
       .label = "DUMMY_FLOAT",
       .classes = classes({8}),
       .handling = ReadOnly,
       .type = {.code = TypeCode::Float, .display = "%G", .edit = "%G"}},
  };
  static_assert(std::size(kRows) == 59, "positions 0 to 58");
  return kRows;
}

}  // namespace

std::span<const VarRow> standardRows() { return rows(); }

}  // namespace qvr::variables
