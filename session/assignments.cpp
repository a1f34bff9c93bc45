#include "session/assignments.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace qvr::tool {

std::optional<std::pair<std::string, host::Value>> parseAssignment(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return std::nullopt;
  const std::string name = text.substr(0, eq);
  if (name.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  const std::string value = text.substr(eq + 1);

  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return std::make_pair(name, host::Value(value.substr(1, value.size() - 2)));

  std::int64_t integer = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), integer);
  if (!value.empty() && ec == std::errc() && end == value.data() + value.size())
    return std::make_pair(name, host::Value(integer));

  if (!value.empty() && value.find_first_of(" \t") == std::string::npos) {
    errno = 0;
    char* stop = nullptr;
    const double real = std::strtod(value.c_str(), &stop);
    if (stop == value.c_str() + value.size()) return std::make_pair(name, host::Value(real));
  }
  return std::make_pair(name, host::Value(value));
}

std::optional<std::pair<std::string, std::int32_t>> parseElement(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const std::string index = text.substr(colon + 1);
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), value);
  if (index.empty() || ec != std::errc() || end != index.data() + index.size()) return std::nullopt;
  return std::make_pair(text.substr(0, colon), value);
}

std::optional<std::pair<std::string, std::string>> parseMember(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  return std::make_pair(text.substr(0, colon), text.substr(colon + 1));
}

}  // namespace qvr::tool
