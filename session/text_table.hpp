// Text a person reads in a terminal: tables whose columns line up, and a
// variable's value as a host shows it (display format, enumeration text,
// unit), or the state that stands in for a value the device never gave.
#pragma once

#include <string>
#include <vector>

#include "refhost/host.hpp"

namespace qvr::session {

// What stands in for a value the device has not given in this session.
inline constexpr const char* kNotRead = "not read";

// Rows of cells printed with every column as wide as its widest cell (in
// characters, not bytes: labels carry umlauts and accents), two spaces
// between columns, the last cell of a row not padded. A row may have fewer
// cells than others.
class TextTable {
 public:
  explicit TextTable(std::string indent = "") : indent_(std::move(indent)) {}
  TextTable& row(std::vector<std::string> cells);
  std::string str() const;
  bool empty() const { return rows_.empty(); }

 private:
  std::string indent_;
  std::vector<std::vector<std::string>> rows_;
};

// The number of characters (UTF-8 code points) in `text`.
std::size_t textWidth(const std::string& text);

// A text of the description on one line: line breaks become spaces.
std::string oneLine(std::string text);

// The variable's label in `lang` (its name when it has none).
std::string labelOf(refhost::Host& host, const std::string& variable, const std::string& lang);

// The host's value of the variable in its display format with its unit
// ("20.000 m", "flat ceiling"); an access code as "***" unless shown. The
// caller decides whether the host holds a value worth showing (kNotRead).
std::string valueText(refhost::Host& host, const std::string& variable, const std::string& lang,
                      bool showCodes = false);

}  // namespace qvr::session
