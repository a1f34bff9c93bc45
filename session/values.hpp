// Values as a person sees and enters them: the description's printf-style
// display and edit formats applied without handing the description's text
// to printf, the type names, and an entered value checked against what the
// variable can take.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "hart/values.hpp"
#include "host/types.hpp"
#include "refhost/objects.hpp"

namespace qvr::session {

// A number in a format such as "6.1f", "%G", ".4f", "5u" or "x" (with or
// without the leading '%'); nothing for a format this host does not
// understand (the caller shows the value plainly then).
std::optional<std::string> formatNumber(const std::string& format, double value);

// The type's name (host::typeName), or "type N" for a code the component
// does not use.
std::string kindName(std::int32_t typeCode);

// A date in the host's number form (day, month, year - 1900 in three bytes,
// day lowest) as "YYYY-MM-DD".
std::string dateText(std::int64_t raw);

// A text the component wrote (a label, a help, an entry's description) as
// shown in `lang`; `absent` when it wrote none.
std::string textIn(const std::optional<std::string>& text, const std::string& lang, const std::string& absent = "");

// The bits of the variable's bit-enumeration (as last computed) with their
// texts in `lang` and whether `value` sets them, lowest bit first.
struct BitState {
  std::int32_t bit = 0;
  std::string text;
  bool set = false;
};
std::vector<BitState> bitStates(const refhost::RefVariable& var, std::int64_t value, const std::string& lang);

// The text in `lang` of the entry of the variable's enumeration (as last
// computed) for `value`; nothing when no entry with a text names it.
std::optional<std::string> enumEntryText(const refhost::RefVariable& var, std::int64_t value, const std::string& lang);

// A host value as a number, if it is one.
std::optional<double> numberOf(const host::Value& value);

// A host value as JSON: number, text or null.
nlohmann::json rawJson(const host::Value& value);

// The value shown in the variable's display format, enumerations by their
// texts in `lang` (bit-enumerations as the names of the bits set, joined
// with ", ").
std::string displayText(const refhost::RefVariable& var, const host::Value& value, const std::string& lang);

// A date a person or a data set gives must be a day of the calendar from
// 1900-01-01 to 2155-12-31; a device's own date bytes go back to it as they
// came (hart/values.hpp).
using hart::isCalendarDate;
using hart::kNotADate;

// The variable's handling has a WRITE now (a variable whose handling the
// component leaves to the host may be written).
bool writableNow(const refhost::RefVariable& var);
inline constexpr const char* kNotWritableNow = "its handling has no WRITE now (access code or operation mode)";

// Why the variable cannot take `entered`, or the value to store. The value
// must be of the variable's kind, inside its range, an entry of its
// enumeration (bits of its bit-enumeration), and a text no longer than its
// size; a number may come as a JSON number or as a text that is one number.
inline constexpr const char* kOutOfRange = "out of range";
struct Checked {
  std::optional<host::Value> value;
  std::string reason;  // when there is no value
};
Checked checkValue(const refhost::RefVariable& var, const nlohmann::json& entered);
// The same, refused first when the variable is not writable now; the
// reason then names the variable ("NAME is read-only: …").
Checked checkWrite(const refhost::RefVariable& var, const nlohmann::json& entered);

}  // namespace qvr::session
