// The device's own texts in every language, as the host receives them: each
// text carries exactly the language sections of its layout, no section is
// empty or a copy of the English one, helps keep their lines, translated
// labels and error lines fit the device's display, and the status bits keep
// their code. Which texts carry which sections is stated here, variable by
// variable, so that a text that lost its translations (or gained some it
// must not have) shows up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "refhost/langtext.hpp"
#include "support/fixture.hpp"
#include "variables/catalogue.hpp"

namespace {

using nlohmann::json;
using qvr::testing::Component;

using Tags = std::vector<std::string>;
const Tags kSixLanguages = {"en", "de", "fr", "es", "it", "nl"};
const Tags kDisplayLanguages = {"en", "de", "fr", "it"};  // error texts and status bits
const Tags kEnglishOnly = {"en"};

// Variables before this declaration position are the HART standard's; their
// texts keep the standard layout and are not looked at here.
constexpr std::size_t kFirstDeviceVariable = 59;

// Labels with English, German, French, Spanish, Italian and Dutch sections.
const std::set<std::string> kSixLanguageLabels = {
    // basic setup, calibration, linearisation, mapping, measured values
    "parMeasuredValue", "parNoOfDecimals", "parOperationCode", "parFormatDisplay_ft", "parTankShape",
    "parOperationMode", "parDielectricConstant", "parProcessCondition", "parEmptyCalibration", "parDistanceUnit",
    "parDistanceUnit_cache", "parFullCalibration", "parTubeDiameter", "parLevelUllageMode", "parLinearisation",
    "parLevelWithinSafetyDist", "parInSafetyDistance", "parAcknowledgeAlarm", "parCustomerUnit", "parTableNumber",
    "parInputLevelHalfAuto", "parInputLevelManual", "parInputVolume", "parMaxVolume", "parCylinderVessel",
    "parCheckDistance", "parSuppressionDistance", "parStartMappingRecord", "parPresMapRange", "parCustTankMap",
    "parEchoQuality", "parOffsetOfMeasuredDist", "parBlockingDistance", "parMeasuredDistance", "parMeasuredLevel",
    "parAntennaExtensionLength",
    // the table editor's customer unit
    "parLocalCustomerUnit_StdLin",
    // output, display and communication
    "parOutputOnAlarm", "parOutputAtError", "parReactionLostEcho", "parRampInPercentPerMin", "parDelayTimeOnLostEcho",
    "parOutputDamping", "parCommAddress", "parPreambles", "parThresholdMainValue", "parCurrentOutputMode",
    "parFixedCurrentValue", "parSimulation", "parSimulationValueLevel", "parSimulationValueVolume",
    "parSimulationValueCurrent", "parCurrentOutput", "parLanguage", "parBackToHome", "parSeparationCharacter",
    "parApplicationParameter", "parTagNumber", "parProtSoftVersionString", "parSerialNumber", "parDownloadMode",
    "par4mAValue", "par20mAValue",
    // echo processing
    "parDetectionWindow",
    // errors and diagnostics
    "parActualError", "parLastError", "parClearLastError", "parReset",
    // copies of the access code
    "parOperationCode_DIAGNOSTIC", "parOperationCode_BACKUP", "parOperationCodeOffP"};

// Labels given in full with a layout of their own (five languages, another
// order).
const std::map<std::string, Tags> kOwnLabelLayouts = {
    {"LinTypeX_StdLin", {"en", "de", "fr", "it", "es"}},
    {"LinTypeY_StdLin", {"en", "de", "fr", "it", "es"}},
    {"metaDeviceType_local", {"en", "de", "fr", "it", "es"}},
};

// Every device parameter with a help; each help carries all six languages.
const std::set<std::string> kDeviceHelps = {"parEmptyCalibration",
                                            "parDistanceUnit",
                                            "parDistanceUnit_cache",
                                            "parFullCalibration",
                                            "parTubeDiameter",
                                            "parLevelWithinSafetyDist",
                                            "parSuppressionDistance",
                                            "parOffsetOfMeasuredDist",
                                            "parAntennaExtensionLength",
                                            "parDelayTimeOnLostEcho",
                                            "parReset"};

// Enumeration entries with six sections, by variable and value. Every other
// tagged entry of a device variable is English only.
const std::map<std::string, std::set<std::int32_t>> kSixLanguageEntries = {
    {"parFormatDisplay_ft", {0}},
    {"parTankShape", {0, 245, 2, 3, 4, 5}},
    {"parOperationMode", {0, 1}},
    {"parDielectricConstant", {0, 1, 2, 3, 4}},
    {"parProcessCondition", {0, 1, 2, 3, 4, 5}},
    {"parLevelUllageMode", {0, 1, 2, 3}},
    {"parLinearisation", {0, 245, 241, 242, 4, 243}},
    {"parInSafetyDistance", {0, 1, 2}},
    {"parAcknowledgeAlarm", {0, 1}},
    {"parCheckDistance", {0, 1, 2, 3, 241}},
    {"parStartMappingRecord", {0, 1}},
    {"parCustTankMap", {0, 1, 2}},
    {"parOutputOnAlarm", {239, 253}},
    {"parReactionLostEcho", {0, 239, 2}},
    {"parThresholdMainValue", {0, 1}},
    {"parCurrentOutputMode", {0, 1, 2}},
    {"parSimulation", {0, 1, 2, 3}},
    {"parApplicationParameter", {0, 1}},
    {"parDownloadMode", {0, 1, 2}},
    {"parClipDistanceToEmpty", {0, 1}},
    {"parDetectionWindow", {0, 1, 2}},
    {"parFactoryTdt", {0, 1, 2}},
    {"parDishBottomDetection", {0, 1}},
    {"parPlausibilityFunction", {0, 1}},
    {"parClearLastError", {0, 1}},
    {"parOperationMode_DIAGNOSTIC", {0, 1}},
};

// The error table (English, German, French, Italian display lines).
const std::set<std::string> kErrorVariables = {"parActualError", "parLastError"};
constexpr std::size_t kErrorEntries = 35;
// Used bits of the transmitter status bytes (English, German, French, Italian).
constexpr std::size_t kStatusBits = 33;

// Texts that are the same in English and the other language, in lower case.
const std::map<std::string, std::set<std::string>> kSameAsEnglish = {
    {"de", {"alarm", "bypass", "linear", "offset", "reset", "simulation", "standard"}},
    {"fr", {"bypass", "sim. volume", "simulation", "standard"}},
    {"es", {"bypass", "decimal", "manual", "no", "off", "on", "reset", "sim. off"}},
    {"it", {"bypass", "no", "off", "offset", "on", "reset", "sim. off", "sim. volume", "standard"}},
    {"nl", {"alarm", "bypass", "offset", "reset", "sim. volume"}},
};

// The width of a label on the device's display, whatever the language.
constexpr std::size_t kLabelWidth = 16;

enum class Kind { Label, Help, Entry, ErrorText, StatusBit };

struct Text {
  std::string where;
  Kind kind;
  std::string text;
  Tags tags;  // the layout the text must have
};

// Characters as the display counts them: Unicode code points of UTF-8.
std::size_t width(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find("\r\n", start)) != std::string::npos; start = at + 2)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

std::string folded(const std::string& s) {
  const auto first = s.find_first_not_of(" \r\n");
  if (first == std::string::npos) return {};
  std::string out = s.substr(first, s.find_last_not_of(" \r\n") - first + 1);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool hasLetters(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

Tags tagsOf(const std::vector<qvr::refhost::LangSegment>& segments) {
  Tags out;
  for (const auto& s : segments) out.push_back(s.tag);
  return out;
}

bool tagged(const std::string& text) { return text.rfind("|en|", 0) == 0; }

// Every text of the 318 variables whose layout is stated above or that is a
// tagged device text, computed by the component over the reference host.
// Online, so that conditional entries are offered too.
const std::vector<Text>& deviceTexts() {
  static const std::vector<Text> texts = [] {
    std::vector<Text> out;
    Component c;
    c.set("IsOnline", std::int64_t{1});
    c.host.addItemArray("format_table", {{0, "parTankShape"}});
    const auto& order = qvr::variables::declarationOrder();
    for (std::size_t position = 0; position < order.size(); ++position) {
      const std::string& name = order[position];
      const bool device = position >= kFirstDeviceVariable;
      const json attrs = c.attributes(name);

      if (attrs.contains("Label")) {
        const std::string label = attrs["Label"];
        if (kSixLanguageLabels.count(name))
          out.push_back({name + " label", Kind::Label, label, kSixLanguages});
        else if (kOwnLabelLayouts.count(name))
          out.push_back({name + " label", Kind::Label, label, kOwnLabelLayouts.at(name)});
        else if (device && tagged(label))
          out.push_back({name + " label", Kind::Label, label, kEnglishOnly});
      }
      if (device && attrs.contains("Help")) out.push_back({name + " help", Kind::Help, attrs["Help"], kSixLanguages});

      const json type = attrs.value("Type", json::object());
      for (const auto& entry : type.value("EnumEntry", json::array())) {
        const std::int32_t value = entry["Value"];
        const std::string description = entry["Description"];
        const std::string where = name + " entry " + std::to_string(value);
        const auto six = kSixLanguageEntries.find(name);
        if (kErrorVariables.count(name))
          out.push_back({where, Kind::ErrorText, description, kDisplayLanguages});
        else if (six != kSixLanguageEntries.end() && six->second.count(value))
          out.push_back({where, Kind::Entry, description, kSixLanguages});
        else if (device && tagged(description))
          out.push_back({where, Kind::Entry, description, kEnglishOnly});
      }
      if (name.rfind("xmtr_specific_status_", 0) == 0)
        for (const auto& bit : type.value("BitEnumEntry", json::array())) {
          const std::string description = bit["Description"];
          if (!description.empty())
            out.push_back({name + " bit " + std::to_string(bit["Value"].get<int>()), Kind::StatusBit, description,
                           kDisplayLanguages});
        }
    }
    return out;
  }();
  return texts;
}

// The texts of one kind whose sections are those of their layout, with the
// sections split off; the layout itself is checked by the first test.
struct Sections {
  const Text* text;
  std::vector<qvr::refhost::LangSegment> segments;
};
std::vector<Sections> wellFormed(Kind kind) {
  std::vector<Sections> out;
  for (const Text& t : deviceTexts()) {
    if (t.kind != kind) continue;
    auto segments = qvr::refhost::langSegments(t.text);
    if (tagsOf(segments) == t.tags) out.push_back({&t, std::move(segments)});
  }
  return out;
}

TEST(Translations, TheStatedTextsAreAllServed) {
  std::set<std::string> labels, helps;
  std::map<std::string, std::set<std::int32_t>> entries;
  std::size_t errors = 0, bits = 0;
  for (const Text& t : deviceTexts()) {
    const std::string name = t.where.substr(0, t.where.find(' '));
    if (t.kind == Kind::Label && t.tags != kEnglishOnly) labels.insert(name);
    if (t.kind == Kind::Help) helps.insert(name);
    if (t.kind == Kind::Entry && t.tags == kSixLanguages)
      entries[name].insert(std::stoi(t.where.substr(t.where.rfind(' ') + 1)));
    if (t.kind == Kind::ErrorText) ++errors;
    if (t.kind == Kind::StatusBit) ++bits;
  }
  std::set<std::string> expectedLabels = kSixLanguageLabels;
  for (const auto& [name, layout] : kOwnLabelLayouts) expectedLabels.insert(name);
  EXPECT_EQ(labels, expectedLabels);
  EXPECT_EQ(helps, kDeviceHelps) << "every help of a device parameter, and only those";
  EXPECT_EQ(entries, kSixLanguageEntries);
  EXPECT_EQ(errors, kErrorVariables.size() * kErrorEntries);
  EXPECT_EQ(bits, kStatusBits);
}

TEST(Translations, EveryTextCarriesTheSectionsOfItsLayoutNoneEmptyNoneCopied) {
  for (const Text& t : deviceTexts()) {
    SCOPED_TRACE(t.where + ": " + t.text);
    const auto segments = qvr::refhost::langSegments(t.text);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(tagsOf(segments), t.tags);
    const std::string& english = segments.front().text;
    for (const auto& s : segments) {
      EXPECT_FALSE(s.text.empty()) << "section " << s.tag << " is empty";
      if (s.tag == "en" || !hasLetters(english) || folded(s.text) != folded(english)) continue;
      const auto same = kSameAsEnglish.find(s.tag);
      const bool allowed = same != kSameAsEnglish.end() && same->second.count(folded(s.text)) > 0;
      EXPECT_TRUE(allowed) << "section " << s.tag << " repeats the English text";
    }
  }
}

// Labels given in full with their own layouts are what they are.
TEST(Translations, LabelsFitTheDisplay) {
  const auto labels = wellFormed(Kind::Label);
  ASSERT_FALSE(labels.empty());
  for (const auto& [text, segments] : labels) {
    if (kOwnLabelLayouts.count(text->where.substr(0, text->where.find(' ')))) continue;
    const std::size_t limit = std::max(kLabelWidth, width(segments.front().text));
    for (const auto& s : segments)
      EXPECT_LE(width(s.text), limit) << text->where << " " << s.tag << ": '" << s.text << "'";
  }
}

TEST(Translations, HelpsHaveTheLinesOfTheEnglishOneInEveryLanguage) {
  const auto helps = wellFormed(Kind::Help);
  ASSERT_FALSE(helps.empty());
  for (const auto& [text, segments] : helps) {
    const std::size_t expected = lines(segments.front().text).size();
    for (const auto& s : segments) {
      SCOPED_TRACE(text->where + " " + s.tag + ": " + s.text);
      EXPECT_EQ(lines(s.text).size(), expected);
      for (const auto& line : lines(s.text)) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
  }
}

// A translated display line stands for the English line of the same number:
// the code line is the same, every other line is no wider, and a line ends
// with a blank like the English one unless it fills the English line's width.
TEST(Translations, ErrorTextsKeepTheDisplayLayoutInEveryLanguage) {
  const auto errors = wellFormed(Kind::ErrorText);
  ASSERT_EQ(errors.size(), kErrorVariables.size() * kErrorEntries);
  for (const auto& [text, segments] : errors) {
    const auto english = lines(segments.front().text);
    for (const auto& s : segments) {
      SCOPED_TRACE(text->where + " " + s.tag);
      const auto translated = lines(s.text);
      ASSERT_EQ(translated.size(), english.size());
      EXPECT_EQ(translated.front(), english.front()) << "code line";
      for (std::size_t i = 1; i < english.size(); ++i) {
        const std::string& line = translated[i];
        EXPECT_LE(width(line), width(english[i])) << "line " << i << ": '" << line << "'";
        if (english[i].ends_with(' ') && width(line) < width(english[i])) {
          EXPECT_TRUE(line.ends_with(' ')) << "line " << i << ": '" << line << "' lost its trailing blank";
        }
        EXPECT_EQ(line.find('|'), std::string::npos) << "line " << i;
      }
    }
  }
}

// "A111    electronics defect": the code and the four blanks open every section.
TEST(Translations, StatusBitsKeepTheirCodeInEveryLanguage) {
  const auto bits = wellFormed(Kind::StatusBit);
  ASSERT_EQ(bits.size(), kStatusBits);
  for (const auto& [text, segments] : bits) {
    const std::string code = segments.front().text.substr(0, 8);
    for (const auto& s : segments) {
      EXPECT_EQ(s.text.substr(0, 8), code) << text->where << " " << s.tag;
      EXPECT_GT(s.text.size(), 8u) << text->where << " " << s.tag;
    }
  }
}

}  // namespace
