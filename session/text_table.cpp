#include "session/text_table.hpp"

#include <algorithm>

#include "session/report.hpp"
#include "session/values.hpp"
#include "session/variables.hpp"

namespace qvr::session {

TextTable& TextTable::row(std::vector<std::string> cells) {
  rows_.push_back(std::move(cells));
  return *this;
}

std::string TextTable::str() const {
  std::vector<std::size_t> widths;
  for (const auto& cells : rows_) {
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], textWidth(cells[i]));
  }
  std::string out;
  for (const auto& cells : rows_) {
    std::string line = indent_;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      if (i + 1 < cells.size()) line.append(widths[i] - textWidth(cells[i]) + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::size_t textWidth(const std::string& text) {
  // Continuation bytes of UTF-8 (10xxxxxx) start no character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string oneLine(std::string text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string labelOf(refhost::Host& host, const std::string& variable, const std::string& lang) {
  const auto var = computedVariable(host, variable);
  return var ? oneLine(textIn(var->label, lang, variable)) : variable;
}

std::string valueText(refhost::Host& host, const std::string& variable, const std::string& lang, bool showCodes) {
  if (isAccessCode(variable) && !showCodes) return kMasked;
  const auto var = computedVariable(host, variable);
  if (!var) return hart::shownValue(host.value(variable));
  // A device's text may hold line breaks; a table's row keeps to one line.
  const std::string text = oneLine(displayText(*var, host.value(variable), lang));
  const std::string unit = unitText(host, *var, lang);
  return unit.empty() ? text : text + " " + unit;
}

}  // namespace qvr::session
