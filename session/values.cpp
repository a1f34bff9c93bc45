#include "session/values.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "codec/wire.hpp"
#include "host/type_codes.hpp"
#include "refhost/langtext.hpp"

namespace qvr::session {

namespace {

using nlohmann::json;

using host::TypeCode;
// Wider fields than these make no sense for a value on a screen.
constexpr int kMaxWidth = 40, kMaxPrecision = 17;
constexpr std::size_t kWriteFlag = 0;  // the handling flags: 0 write, 1 read

// A format taken apart: flags, width, precision and conversion, each
// checked, so that the format given to snprintf is one this host built.
struct Conversion {
  std::string flags;
  int width = -1, precision = -1;
  char conversion = 'G';
};

std::optional<int> digits(const std::string& text, std::size_t& at, int limit) {
  std::size_t start = at;
  int n = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    n = n * 10 + (text[at] - '0');
    if (n > limit) return std::nullopt;
    ++at;
  }
  return at == start ? -1 : n;
}

std::optional<Conversion> parseFormat(const std::string& format) {
  std::size_t at = 0;
  if (at < format.size() && format[at] == '%') ++at;
  Conversion c;
  while (at < format.size() && std::string("-+ 0#").find(format[at]) != std::string::npos) {
    if (c.flags.find(format[at]) == std::string::npos) c.flags += format[at];
    ++at;
  }
  const auto width = digits(format, at, kMaxWidth);
  if (!width) return std::nullopt;
  c.width = *width;
  if (at < format.size() && format[at] == '.') {
    ++at;
    const auto precision = digits(format, at, kMaxPrecision);
    if (!precision) return std::nullopt;
    c.precision = *precision < 0 ? 0 : *precision;
  }
  while (at < format.size() && (format[at] == 'l' || format[at] == 'h' || format[at] == 'L')) ++at;
  if (at + 1 != format.size()) return std::nullopt;
  c.conversion = format[at];
  if (std::string("fFeEgGdiuxXo").find(c.conversion) == std::string::npos) return std::nullopt;
  return c;
}

std::string printed(const Conversion& c, double value) {
  const bool integral = std::string("diuxXo").find(c.conversion) != std::string::npos;
  std::string spec = "%" + c.flags;
  if (c.width >= 0) spec += std::to_string(c.width);
  if (c.precision >= 0) {
    // Not "." + a temporary string: GCC 12 warns falsely (-Wrestrict) on that.
    spec += '.';
    spec += std::to_string(c.precision);
  }
  char buffer[128];
  if (!integral) {
    spec += c.conversion;
    std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    return buffer;
  }
  spec += "ll";
  spec += c.conversion;
  if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return formatNumber("G", value).value_or("");
  const long long whole = static_cast<long long>(std::llround(value));
  if (c.conversion == 'd' || c.conversion == 'i')
    std::snprintf(buffer, sizeof buffer, spec.c_str(), whole);
  else
    std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long long>(whole));
  return buffer;
}

std::string entryText(const refhost::RefEnumEntry& entry, const std::string& lang) {
  return entry.description ? refhost::chooseSegment(*entry.description, lang) : std::to_string(*entry.value);
}

// A number entered as a JSON number or as a text that is one number, or
// why it is none. Hexadecimal ("0x10") is a way to write whole numbers
// only: a real value is written in decimals.
struct Entered {
  std::optional<double> number;
  std::string reason;
};
Entered enteredNumber(const json& entered, const std::string& kind, bool whole) {
  const std::string notANumber = "a " + kind + " value is a number";
  if (entered.is_number()) return {entered.get<double>(), ""};
  if (!entered.is_string()) return {std::nullopt, notANumber};
  const std::string text = entered.get<std::string>();
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return {std::nullopt, notANumber};
  if (!whole && text.find_first_of("xX") != std::string::npos)
    return {std::nullopt, "a " + kind + " value is written in decimals, not hexadecimal"};
  try {
    std::size_t used = 0;
    const double d = std::stod(text, &used);
    if (used != text.size()) return {std::nullopt, notANumber};
    return {d, ""};
  } catch (const std::out_of_range&) {
    return {std::nullopt, kOutOfRange};
  } catch (const std::exception&) {
    return {std::nullopt, notANumber};
  }
}

std::string shownBound(double bound) { return formatNumber("G", bound).value_or(std::to_string(bound)); }

}  // namespace

std::optional<std::string> formatNumber(const std::string& format, double value) {
  const auto conversion = parseFormat(format);
  if (!conversion) return std::nullopt;
  return printed(*conversion, value);
}

std::string kindName(std::int32_t typeCode) { return host::typeNameOrCode(typeCode); }

std::string dateText(std::int64_t raw) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(1900 + (raw & 0xFF)),
                static_cast<int>((raw >> 8) & 0xFF), static_cast<int>((raw >> 16) & 0xFF));
  return text;
}

std::string textIn(const std::optional<std::string>& text, const std::string& lang, const std::string& absent) {
  return text ? refhost::chooseSegment(*text, lang) : absent;
}

std::vector<BitState> bitStates(const refhost::RefVariable& var, std::int64_t value, const std::string& lang) {
  std::vector<BitState> bits;
  if (var.type)
    for (const auto& [bit, entry] : var.type->bitEnumEntries)
      bits.push_back({bit, entry ? textIn(entry->description, lang) : "", (value & bit) != 0});
  return bits;
}

std::optional<std::string> enumEntryText(const refhost::RefVariable& var, std::int64_t value, const std::string& lang) {
  if (var.type)
    for (const auto& [v, entry] : var.type->enumEntries)
      if (v == value && entry && entry->description) return textIn(entry->description, lang);
  return std::nullopt;
}

std::optional<double> numberOf(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return std::nullopt;
}

json rawJson(const host::Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return std::isfinite(*d) ? json(*d) : json(std::to_string(*d));
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return nullptr;
}

std::string displayText(const refhost::RefVariable& var, const host::Value& value, const std::string& lang) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  const auto number = numberOf(value);
  const std::int32_t code = var.type && var.type->typeCode ? *var.type->typeCode : host::code(TypeCode::Float);
  if (host::is(code, TypeCode::Date) && number) return dateText(static_cast<std::int64_t>(*number));
  const double shown = number.value_or(0.0);  // a value never set is 0
  if (host::is(code, TypeCode::Enumerated) && var.type) {
    for (const auto& [v, entry] : var.type->enumEntries)
      if (entry && v == shown) return entryText(*entry, lang);
    return formatNumber("d", shown).value_or("");
  }
  if (host::is(code, TypeCode::BitEnumerated) && var.type) {
    const auto bits = static_cast<std::int64_t>(shown);
    std::string out;
    for (const auto& [bit, entry] : var.type->bitEnumEntries)
      if (entry && (bits & bit)) {
        if (!out.empty()) out += ", ";
        out += entry->description ? refhost::chooseSegment(*entry->description, lang) : std::to_string(bit);
      }
    return out;
  }
  const std::string format = var.type && var.type->displayFormat ? *var.type->displayFormat : "G";
  std::string text = formatNumber(format, shown).value_or(*formatNumber("G", shown));
  // The format's field width pads for fixed-width screens; a page aligns itself.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

bool writableNow(const refhost::RefVariable& var) { return var.handling[kWriteFlag].value_or(true); }

Checked checkWrite(const refhost::RefVariable& var, const json& entered) {
  if (!writableNow(var)) return {std::nullopt, var.name() + " is read-only: " + kNotWritableNow};
  return checkValue(var, entered);
}

Checked checkValue(const refhost::RefVariable& var, const json& entered) {
  if (!var.type || !var.type->typeCode) return {std::nullopt, var.name() + " has no type"};
  const std::int32_t code = *var.type->typeCode;
  const std::string kind = kindName(code);
  host::Value value;
  if (host::is(code, TypeCode::Ascii) || host::is(code, TypeCode::Date)) {
    if (!entered.is_string()) return {std::nullopt, "a " + kind + " is entered as a text"};
    const std::string text = entered.get<std::string>();
    const auto size = var.type->size.value_or(0);
    if (host::is(code, TypeCode::Ascii) && size > 0 && text.size() > static_cast<std::size_t>(size))
      return {std::nullopt, "at most " + std::to_string(size) + " characters"};
    if (host::is(code, TypeCode::Date) && !isCalendarDate(text)) return {std::nullopt, kNotADate};
    value = text;
  } else {
    const bool real = host::is(code, TypeCode::Float);
    const auto [number, why] = enteredNumber(entered, kind, !real);
    if (!number) return {std::nullopt, why};
    if (std::isinf(*number)) return {std::nullopt, kOutOfRange};
    if (std::isnan(*number)) return {std::nullopt, "a " + kind + " value is a number"};
    if (real) {
      value = *number;
    } else {
      if (std::trunc(*number) != *number || std::fabs(*number) > 9.2e18)
        return {std::nullopt, "a " + kind + " value is a whole number"};
      value = static_cast<std::int64_t>(*number);
    }
    const auto whole = static_cast<std::int64_t>(*number);
    if (host::is(code, TypeCode::Enumerated)) {
      bool listed = false;
      for (const auto& [v, entry] : var.type->enumEntries) listed = listed || (entry && v == whole);
      if (!listed) return {std::nullopt, std::to_string(whole) + " is not an entry of the enumeration"};
    }
    if (host::is(code, TypeCode::BitEnumerated)) {
      std::int64_t mask = 0;
      for (const auto& [bit, entry] : var.type->bitEnumEntries) mask |= bit;
      if (whole < 0 || (whole & ~mask) != 0)
        return {std::nullopt, std::to_string(whole) + " sets bits the bit-enumeration does not name"};
    }
    if (host::is(code, TypeCode::Index) && var.type->indexValues) {
      bool listed = false;
      for (auto v : var.type->indexValues->values) listed = listed || v == whole;
      if (!listed) return {std::nullopt, std::to_string(whole) + " is not a valid index"};
    }
    if (auto min = var.type->minValue.find(0); min != var.type->minValue.end() && *number < min->second)
      return {std::nullopt, "below the minimum " + shownBound(min->second)};
    if (auto max = var.type->maxValue.find(0); max != var.type->maxValue.end() && *number > max->second)
      return {std::nullopt, "above the maximum " + shownBound(max->second)};
  }
  // What the device's field cannot carry cannot be written either.
  try {
    const codec::Field field = codec::variableField(var.name(), code, var.type->size.value_or(0));
    codec::encodeFields(std::vector<codec::Field>{field}, [&](const std::string&) { return value; });
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
  return {value, ""};
}

}  // namespace qvr::session
