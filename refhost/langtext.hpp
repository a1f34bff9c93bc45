// Multi-language texts as a host shows them: an optional untagged default
// segment, then segments introduced by a two-letter tag between bars
// ("|en|...|de|..."). Inside a "|kt|" segment a run between ".b." and ".e."
// is literal Latin text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvr::refhost {

struct LangSegment {
  std::string tag;  // "" for the untagged default segment
  std::string text;
};

// The segments in the order they stand. A text without any tag is one
// untagged segment; an empty text has none.
std::vector<LangSegment> langSegments(std::string_view text);

// The text to show in one language: the segment tagged with it, else the
// untagged default, else the English one, else the first; "" when the text
// has no segment. In the "kt" segment the .b. and .e. markers are dropped.
std::string chooseSegment(std::string_view text, std::string_view lang);

// The language codes a host may choose.
const std::vector<std::string>& languageCodes();

}  // namespace qvr::refhost
