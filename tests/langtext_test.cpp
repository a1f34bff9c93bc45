// Choosing the segment of a multi-language text that a host shows.
#include "refhost/langtext.hpp"

#include <gtest/gtest.h>

namespace {

using qvr::refhost::chooseSegment;
using qvr::refhost::langSegments;

struct Case {
  const char* text;
  const char* lang;
  const char* shown;
};

TEST(LangText, ChoosesTheLanguageElseDefaultElseEnglishElseFirst) {
  const Case cases[] = {
      {"|en|basic setup|de|Grundabgleich", "de", "Grundabgleich"},
      {"|en|basic setup|de|Grundabgleich", "fr", "basic setup"},
      {"No specific error|fr|Pas d'erreur|de|Kein Fehler", "de", "Kein Fehler"},
      // The untagged default wins over English when the language is missing.
      {"Default|en|English|fr|Français", "nl", "Default"},
      {"|de|Nur deutsch|it|Solo italiano", "nl", "Nur deutsch"},
      {"plain text", "kt", "plain text"},
      {"", "en", ""},
      {"|en|", "en", ""},
      // Literal runs inside the transliterated segment lose their markers.
      {"PV|fr|VP|kt|.b.PV.e.", "kt", "PV"},
      {"Snsr s/n|kt|sennsa- .b.S/N.e.", "kt", "sennsa- S/N"},
      // Outside the transliterated segment the markers are text.
      {"|en|a .b.b.e.|kt|x", "en", "a .b.b.e."},
      // Bars that do not form a tag are text.
      {"|en|a|b|c", "en", "a|b|c"},
      {"|en|x|EN|y", "en", "x|EN|y"},
  };
  for (const auto& c : cases) EXPECT_EQ(chooseSegment(c.text, c.lang), c.shown) << c.text << " in " << c.lang;
}

TEST(LangText, SegmentsKeepTheirOrderAndEmptySections) {
  const auto s = langSegments("Dflt|en|one|de||fr|trois");
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].tag, "");
  EXPECT_EQ(s[0].text, "Dflt");
  EXPECT_EQ(s[1].tag, "en");
  EXPECT_EQ(s[2].tag, "de");
  EXPECT_EQ(s[2].text, "");
  EXPECT_EQ(s[3].text, "trois");
  EXPECT_TRUE(langSegments("").empty());
}

}  // namespace
