// Rules of the device parameters, the table editor and the helper variables:
// display format, access-code limits, write conditions, the X maximum of the
// linearisation table, validity conditions and picture tables. Each rule
// reads current values through Reads at the time of the request, one read per
// mention; every operand of an and/or is read before the results combine.
// Also the enumeration tables and labels that rows of several groups share.
#pragma once

#include "variables/rules.hpp"

namespace qvr::variables::rules {

// parMeasuredValue: display format by parNoOfDecimals ("9.0f" .. "9.3f";
// "9.3f" for any other value).
const char* measuredValueFormat(Reads& r);

// Access code rows (parOperationCode, parOperationCodeOffP): writable unless
// parOperationMode is 1; maximum 58213 when it is 1, else 58212.
bool accessCodeWritable(Reads& r);
double accessCodeMaximum(Reads& r);

// parLevelUllageMode is 0 or 2 (level or ullage in the customer unit).
bool customerUnitMode(Reads& r);

// Write conditions of the linearisation settings.
bool linearisationWritable(Reads& r);   // parLinearisation
bool customerUnitWritable(Reads& r);    // parCustomerUnit
bool inputLevelWritable(Reads& r);      // parInputLevelManual
bool inputVolumeWritable(Reads& r);     // parInputVolume
bool maxVolumeWritable(Reads& r);       // parMaxVolume
bool cylinderVesselWritable(Reads& r);  // parCylinderVessel

// The "clear table" entry of parLinearisation is offered only online.
bool deviceOnline(Reads& r);

// Upper bound of a table level (X value) by parDistanceUnit and
// parAbsMaxMessDist.
double tableLevelMaximum(Reads& r);

// Validity conditions.
bool mappingDistanceKnown(Reads& r);           // parCheckDistance neither 3 nor 2
bool tubeTankShape(Reads& r);                  // parTankShape 3 or 2
bool semiAutomaticLinearisation(Reads& r);     // parLinearisation 242
bool notSemiAutomaticLinearisation(Reads& r);  // parLinearisation not 242
bool maxVolumeApplies(Reads& r);               // parLinearisation 245 or 0
bool cylinderLinearisation(Reads& r);          // parLinearisation 245

// Tank shape pictures (parDVPBasicSetup3_1 .. _4) and linearisation pictures
// (parDVPLinearisation2_1 .. 2_4 and parDVPLinearisation3).
// Each picture is named after the suffix of its variable.
enum class TankPicture { Setup3_1, Setup3_2, Setup3_3, Setup3_4 };
enum class LinearisationPicture { Lin2_1, Lin2_2, Lin2_3, Lin2_4, Lin3 };
bool tankPictureShown(Reads& r, TankPicture picture);
bool linearisationPictureShown(Reads& r, LinearisationPicture picture);

template <TankPicture P>
bool tankPicture(Reads& r) {
  return tankPictureShown(r, P);
}
template <LinearisationPicture P>
bool linearisationPicture(Reads& r) {
  return linearisationPictureShown(r, P);
}

}  // namespace qvr::variables::rules

namespace qvr::variables {

// parOperationCode and parOperationCodeOffP.
inline constexpr Handling AccessCodeHandling = writeWhen(rules::accessCodeWritable);

// Customer units: parCustomerUnit and the table editor's local copy.
inline constexpr EnumEntryRow kCustomerUnitEntries[] = {
    {.value = 57, .description = "|en|%"},     {.value = 41, .description = "|en|l"},
    {.value = 236, .description = "|en|hl"},   {.value = 43, .description = "|en|m³"},
    {.value = 244, .description = "|en|dm³"},  {.value = 245, .description = "|en|cm³"},
    {.value = 112, .description = "|en|ft³"},  {.value = 40, .description = "|en|usgal"},
    {.value = 42, .description = "|en|i gal"}, {.value = 61, .description = "|en|kg"},
    {.value = 62, .description = "|en|t"},     {.value = 63, .description = "|en|lb"},
    {.value = 64, .description = "|en|ton"},   {.value = 45, .description = "|en|m"},
    {.value = 44, .description = "|en|ft"},    {.value = 49, .description = "|en|mm"},
    {.value = 47, .description = "|en|inch"},  {.value = 251, .description = "|en|   "},
};

// The entry "standard" of the operation modes and the process conditions.
inline constexpr const char* kStandardEntry =
    "|en|standard|de|Standard|fr|standard|es|estándar|it|standard|nl|standaard";

// Operation modes: parOperationMode and parOperationMode_DIAGNOSTIC.
inline constexpr EnumEntryRow kOperationModeEntries[] = {
    {.value = 0, .description = kStandardEntry},
    {.value = 1,
     .description = "|en|german WHG"
                    "|de|WHG"
                    "|fr|WHG allemand"
                    "|es|WHG alemán"
                    "|it|WHG tedesco"
                    "|nl|Duitse WHG"},
};

// Labels that rows of several groups share.
// parOperationCode and its copies (diagnostic, backup, offline).
inline constexpr const char* kUnlockParameterLabel =
    "|en|unlock parameter"
    "|de|Freigabecode"
    "|fr|déverrouillage"
    "|es|desbloqueo"
    "|it|codice sblocco"
    "|nl|ontgrendeling";
// parCustomerUnit and the table editor's local copy.
inline constexpr const char* kCustomerUnitLabel =
    "|en|customer unit"
    "|de|Kundeneinheit"
    "|fr|unité client"
    "|es|unidad cliente"
    "|it|unità cliente"
    "|nl|klanteenheid";

}  // namespace qvr::variables
