// Where a HART-IP server is, as the text hart-ip://HOST[:PORT] gives it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hartip/message.hpp"

namespace qvr::hartip {

enum class Protocol { Tcp, Udp };
std::string_view name(Protocol protocol);

struct Endpoint {
  std::string host;  // a name, an IPv4 address or an IPv6 address (without brackets)
  std::uint16_t port = kDefaultPort;

  bool operator==(const Endpoint&) const = default;
};

// Parses hart-ip://HOST[:PORT]. The scheme is case-insensitive, an IPv6
// host goes in brackets, the port is 1..65535 and defaults to 5094.
// Anything else throws std::invalid_argument with a readable text.
Endpoint parseEndpoint(std::string_view text);
// hart-ip://HOST:PORT, brackets around an IPv6 host.
std::string toString(const Endpoint& endpoint);

}  // namespace qvr::hartip
