#include "variables/rules.hpp"

#include "variables/validity.hpp"

namespace qvr::variables::rules {

namespace {
constexpr std::string_view kAccessCode = "parOperationCode";
constexpr std::string_view kDistanceUnit = "parDistanceUnit";
constexpr std::string_view kCustomerUnit = "parCustomerUnit";

constexpr double kFt = 44, kM = 45, kInch = 47;

// The factor chain shared by the distance-unit and customer-unit
// conversions: compared in the order ft, m, inch; the first match decides.
double toLengthUnit(Reads& r, std::string_view unitVariable, double mm) {
  if (r.equals(unitVariable, kFt)) return mm / 304.8;
  if (r.equals(unitVariable, kM)) return mm * 0.001;
  if (r.equals(unitVariable, kInch)) return mm / 25.4;
  return mm;
}
}  // namespace

bool userCode(Reads& r) { return r.isOneOf(kAccessCode, r.codes()->user); }
bool serviceCode(Reads& r) { return r.isOneOf(kAccessCode, r.codes()->service); }
bool debugCode(Reads& r) { return r.isOneOf(kAccessCode, r.codes()->debug); }
bool serviceViewCode(Reads& r) { return r.isOneOf(kAccessCode, r.codes()->serviceView); }

bool imperialDistance(Reads& r) { return r.isOneOf(kDistanceUnit, {kFt, kInch}); }

const char* mmOrInch(Reads& r) { return imperialDistance(r) ? "inch" : "mm"; }
const char* mmOrInchPerSecond(Reads& r) { return imperialDistance(r) ? "in/s" : "mm/s"; }

double mmToInch(Reads& r, double mm) { return imperialDistance(r) ? mm * (1.0 / 25.4) : mm; }
double toDistanceUnit(Reads& r, double mm) { return toLengthUnit(r, kDistanceUnit, mm); }
double toCustomerUnit(Reads& r, double mm) { return toLengthUnit(r, kCustomerUnit, mm); }

bool serviceParameterShown(Reads& r) {
  const bool code = serviceViewCode(r);
  const bool printing = r.greater("PrintActivate", 0);
  return code || printing;
}

}  // namespace qvr::variables::rules
