#include "refhost/langtext.hpp"

#include <cctype>

namespace qvr::refhost {

namespace {

// A tag is two lower-case letters between bars.
bool tagAt(std::string_view text, std::size_t i) {
  return i + 3 < text.size() && text[i] == '|' && std::islower(static_cast<unsigned char>(text[i + 1])) &&
         std::islower(static_cast<unsigned char>(text[i + 2])) && text[i + 3] == '|';
}

std::string withoutLiteralMarkers(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 3) == ".b." || text.substr(i, 3) == ".e.") {
      i += 3;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::vector<LangSegment> langSegments(std::string_view text) {
  std::vector<LangSegment> out;
  std::size_t start = 0;
  std::string tag;
  auto close = [&](std::size_t end) {
    if (!tag.empty() || end > start) out.push_back({tag, std::string(text.substr(start, end - start))});
  };
  for (std::size_t i = 0; i < text.size();) {
    if (tagAt(text, i)) {
      close(i);
      tag = std::string(text.substr(i + 1, 2));
      i += 4;
      start = i;
      continue;
    }
    ++i;
  }
  close(text.size());
  return out;
}

std::string chooseSegment(std::string_view text, std::string_view lang) {
  const auto segments = langSegments(text);
  const LangSegment* chosen = nullptr;
  for (const auto& wanted : {std::string(lang), std::string(), std::string("en")}) {
    for (const auto& s : segments)
      if (s.tag == wanted) {
        chosen = &s;
        break;
      }
    if (chosen) break;
  }
  if (!chosen && !segments.empty()) chosen = &segments.front();
  if (!chosen) return "";
  return chosen->tag == "kt" ? withoutLiteralMarkers(chosen->text) : chosen->text;
}

const std::vector<std::string>& languageCodes() {
  static const std::vector<std::string> codes = {"en", "de", "fr", "es", "it", "nl", "kt"};
  return codes;
}

}  // namespace qvr::refhost
