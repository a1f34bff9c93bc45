// The conditions of the menu entries and the two read-only marks. Every
// comparison is one read through the kernel; the operands of an "or" are all
// read, in the order written, before the results combine. Access codes come
// from the settings (support/settings.hpp), never from a literal here.
#pragma once

#include <cstdint>

#include "menus/model.hpp"

namespace qvr::menus {

// Comparisons of a current value in its own type. An integer code equals an
// integer of that value or a real exactly equal to it; a text never matches,
// NaN matches nothing and is not greater than 0; an unset value counts as 0.
bool sameNumber(const host::Value& value, std::int64_t code);
bool greaterThanZero(const host::Value& value);

// WHG mode: parOperationMode is 1 (German WHG overspill protection).
bool whgMode(Reads& r);
// PrintActivate > 0: a printout shows every entry.
bool printing(Reads& r);
// The online service menu: parOperationCode is a service_menu code, or
// printing.
bool serviceMenuShown(Reads& r);
// The offline service menu: parOperationCode is a service_menu_offline
// code, or printing.
bool offlineServiceMenuShown(Reads& r);
// A service parameter in an offline service level: parOperationCode is a
// service_view code, or printing.
bool serviceParameterShown(Reads& r);
// parOperationCode is a menu_read_only code.
bool readOnlyCode(Reads& r);
// WHG mode, or parOperationCode is a menu_read_only code.
bool whgModeOrReadOnlyCode(Reads& r);

// R: always read-only. L: read-only in WHG mode.
inline constexpr ReadOnly R{ReadOnly::Kind::Always};
inline constexpr ReadOnly L = readOnlyWhen(whgMode);

}  // namespace qvr::menus
