#include "session/quote.hpp"

namespace qvr::session {

std::string shortened(const std::string& value) {
  std::size_t characters = 0, cut = 0;
  // Counted in characters: a cut never splits one written in UTF-8.
  for (; cut < value.size(); ++cut) {
    const bool starts = (static_cast<unsigned char>(value[cut]) & 0xC0) != 0x80;
    if (starts && characters++ == kQuotedLength) break;
  }
  return cut < value.size() ? value.substr(0, cut) + "…" : value;
}

}  // namespace qvr::session
