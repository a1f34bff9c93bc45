#include "menus/conditions.hpp"

#include <cmath>
#include <span>
#include <string>
#include <type_traits>

namespace qvr::menus {

namespace {

constexpr std::string_view kAccessCode = "parOperationCode";
constexpr std::string_view kOperationMode = "parOperationMode";
constexpr std::string_view kPrintActivate = "PrintActivate";

// parOperationMode 1: German WHG overspill protection.
constexpr std::int64_t kWhgMode = 1;

// Reals in [-2^63, 2^63) convert to a 64-bit integer without overflow.
constexpr double kIntegerRangeLow = -9223372036854775808.0;
constexpr double kIntegerRangeHigh = 9223372036854775808.0;

// One read of the variable's current value.
host::Value current(Reads& r, std::string_view name) { return r.variable(name)->Value(); }

bool equals(Reads& r, std::string_view name, std::int64_t code) { return sameNumber(current(r, name), code); }

// One read per code, every code read.
bool isOneOf(Reads& r, std::string_view name, std::span<const std::int64_t> codes) {
  bool any = false;
  for (auto code : codes) any = equals(r, name, code) || any;
  return any;
}

bool codeOrPrinting(Reads& r, std::span<const std::int64_t> codes) {
  const bool code = isOneOf(r, kAccessCode, codes);
  const bool print = printing(r);
  return code || print;
}

}  // namespace

bool sameNumber(const host::Value& value, std::int64_t code) {
  return std::visit(
      [code](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return code == 0;
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return v == code;
        else if constexpr (std::is_same_v<T, double>)
          return v >= kIntegerRangeLow && v < kIntegerRangeHigh && std::trunc(v) == v &&
                 static_cast<std::int64_t>(v) == code;
        else
          return false;
      },
      value);
}

bool greaterThanZero(const host::Value& value) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
          return v > 0;
        else
          return false;
      },
      value);
}

bool whgMode(Reads& r) { return equals(r, kOperationMode, kWhgMode); }
bool printing(Reads& r) { return greaterThanZero(current(r, kPrintActivate)); }

bool serviceMenuShown(Reads& r) { return codeOrPrinting(r, r.codes()->serviceMenu); }
bool offlineServiceMenuShown(Reads& r) { return codeOrPrinting(r, r.codes()->serviceMenuOffline); }
bool serviceParameterShown(Reads& r) { return codeOrPrinting(r, r.codes()->serviceView); }

bool readOnlyCode(Reads& r) { return isOneOf(r, kAccessCode, r.codes()->menuReadOnly); }

bool whgModeOrReadOnlyCode(Reads& r) {
  const bool mode = whgMode(r);
  const bool code = readOnlyCode(r);
  return mode || code;
}

}  // namespace qvr::menus
