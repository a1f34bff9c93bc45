#include "hartip/endpoint.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace qvr::hartip {
namespace {

constexpr std::string_view kScheme = "hart-ip://";

[[noreturn]] void refuse(std::string_view text, std::string_view why) {
  throw std::invalid_argument("not a HART-IP address: '" + std::string(text) + "' (" + std::string(why) +
                              "; expected hart-ip://HOST[:PORT])");
}

bool startsWithScheme(std::string_view text) {
  if (text.size() < kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), text.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::uint16_t parsePort(std::string_view text, std::string_view port) {
  if (port.empty()) refuse(text, "empty port");
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    refuse(text, "the port must be a number from 1 to 65535");
  unsigned value = 0;
  for (char c : port) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value < 1 || value > 65535) refuse(text, "the port must be a number from 1 to 65535");
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string_view name(Protocol protocol) { return protocol == Protocol::Tcp ? "TCP" : "UDP"; }

Endpoint parseEndpoint(std::string_view text) {
  if (!startsWithScheme(text)) refuse(text, "missing hart-ip:// prefix");
  std::string_view rest = text.substr(kScheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);

  Endpoint endpoint;
  std::string_view host;
  std::string_view afterHost;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) refuse(text, "unclosed '[' around an IPv6 address");
    host = rest.substr(1, close - 1);
    afterHost = rest.substr(close + 1);
    if (!afterHost.empty() && !afterHost.starts_with(':')) refuse(text, "unexpected text after ']'");
  } else {
    const auto colon = rest.find(':');
    host = rest.substr(0, colon);
    afterHost = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);
    if (afterHost.find(':', 1) != std::string_view::npos) refuse(text, "an IPv6 address must be written in brackets");
  }
  if (host.empty()) refuse(text, "empty host");
  if (std::any_of(host.begin(), host.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '@' || c == '?' || c == '#';
      }))
    refuse(text, "the host contains a character that no host name has");
  endpoint.host = std::string(host);
  if (!afterHost.empty()) endpoint.port = parsePort(text, afterHost.substr(1));
  return endpoint;
}

std::string toString(const Endpoint& endpoint) {
  const bool ipv6 = endpoint.host.find(':') != std::string::npos;
  return std::string(kScheme) + (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" +
         std::to_string(endpoint.port);
}

}  // namespace qvr::hartip
