// The configuration report: what it shows of the host's values (labels in
// the chosen language, units, "not read", the table's lines in use), HTML
// that escapes what a device sends, and `qvrdd report` failing when the
// device did not give a value.
#include "session/configuration_report.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session/data_set.hpp"
#include "session/table.hpp"
#include "session/text_table.hpp"
#include "support/fixture.hpp"
#include "support/process.hpp"

namespace {

namespace session = qvr::session;

constexpr const char* kUploadMenu = "UploadMenuDTM";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A host whose values are given except those named, with three table
// lines in use (the first one 0 / 0) and the rest empty.
struct ReportFixture : ::testing::Test {
  qvr::testing::Component c;
  std::set<std::string> missing;
  bool tableGiven = true;
  session::ReportDevice device{"Korvantis", "QLR <2xx>", 154, 15, 4, 1234567};

  void SetUp() override {
    c.set("parTankShape", std::int64_t{1});
    c.set("parOperationCode", std::int64_t{517});
    c.set("parOperationCodeOffP", std::int64_t{729});
    const session::TableItems table = session::tableItems(c.host);
    c.set(table.levelUnit, std::int64_t{45});  // m
    c.set(table.volumeUnit, std::int64_t{45});
    const auto lines = session::tableLineVariables(c.host);
    const std::pair<double, double> used[] = {{0, 0}, {5, 1000}, {10, 2500}};
    for (std::size_t k = 0; k < lines.size(); ++k) {
      c.set(lines[k].first, k < 3 ? used[k].first : 0.0);
      c.set(lines[k].second, k < 3 ? used[k].second : 0.0);
    }
  }
  session::ConfigurationReport make(const std::string& lang = "en") {
    const auto given = [this](const std::string& name) { return missing.count(name) == 0; };
    return session::configurationReport(c.host, kUploadMenu, lang, given, tableGiven, device,
                                        "2026-12-13 10:00:00 +0000");
  }
};

TEST_F(ReportFixture, TextShowsTheDeviceEveryValueWithItsUnitAndTheLinesInUse) {
  c.set("tag", std::string("TANK-7"));
  missing = {"parEmptyCalibration"};
  const auto report = make("de");
  const std::string text = session::reportText(report);
  for (const std::string shown : {"Korvantis (154, 0x9A)", "15 (0x0F)", "1234567 (0x12D687)", "QLR <2xx>", "TANK-7",
                                  "2026-12-13 10:00:00 +0000", "Tankgeometrie", "parTankShape", "Konfigurationsbericht",
                                  "3 Zeilen belegt", "Füllstand (m)", "10.000", "2500", "dem Gerät"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // Where the values are from is said in the report's language too.
  const std::string offline = session::reportText(session::configurationReport(
      c.host, kUploadMenu, "de", [](const std::string&) { return true; }, true, device, "", "set.json"));
  EXPECT_NE(offline.find("der offline geöffneten Konfiguration (set.json)"), std::string::npos) << offline;
  // Access codes are never shown, the data set's neither.
  EXPECT_EQ(text.find("517"), std::string::npos) << text;
  EXPECT_EQ(text.find("729"), std::string::npos) << text;
  // A value the device did not give is not read, never the host's 0; and
  // it is the only one the caller is told of.
  EXPECT_EQ(report.notRead(), std::vector<std::string>{"parEmptyCalibration"});
  for (const auto& v : report.values)
    if (v.name == "parEmptyCalibration") {
      EXPECT_EQ(v.value, session::kNotRead);
    }
  // Every value of the upload menu but the table's lines is a row.
  EXPECT_GT(report.values.size(), 100u);
  for (const auto& v : report.values) {
    EXPECT_EQ(v.name.rfind("LEInputLevelManual", 0), std::string::npos) << v.name;
  }
}

TEST_F(ReportFixture, HtmlEscapesWhatTheDeviceSends) {
  c.set("tag", std::string("<b>&\"'"));
  c.set("message", std::string("</td><script>alert(1)</script>"));
  missing = {"parTankShape"};
  const std::string html = session::reportHtml(make());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;&#39;"), std::string::npos) << html.substr(0, 1200);
  EXPECT_NE(html.find("QLR &lt;2xx&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(count(html, "</td><script>"), 0u);
  EXPECT_NE(html.find("<tr class=\"not-read\"><td>tank shape</td><td>not read</td>"), std::string::npos);
  EXPECT_EQ(count(html, "<td class=\"num\">"), 9u) << "three lines of line, level and volume";
}

TEST_F(ReportFixture, ATableNotReadIsSaidAndCounted) {
  tableGiven = false;
  missing = {"tag"};
  const auto report = make();
  EXPECT_EQ(report.notRead(), (std::vector<std::string>{"tag", "table"}));
  const std::string text = session::reportText(report);
  EXPECT_NE(text.find("Linearisation table: not read"), std::string::npos) << text;
  EXPECT_NE(text.find("Tag              not read"), std::string::npos) << text;
  EXPECT_NE(session::reportHtml(report).find("<p class=\"not-read\">not read</p>"), std::string::npos);
  // In the reader's language too.
  EXPECT_NE(session::reportText(make("fr")).find("Table de linéarisation: non lu"), std::string::npos);
}

TEST(ConfigurationReport, LinesInUseEndAtTheLastLineHoldingAnything) {
  using Lines = std::vector<std::pair<double, double>>;
  const std::pair<Lines, std::size_t> cases[] = {
      {{}, 0},
      {{{0, 0}, {0, 0}}, 0},
      {{{0, 0}, {1, 0}, {0, 0}}, 2},
      {{{0, 0}, {0, 0}, {0, 7}}, 3},
      {{{1, 1}, {0, 0}, {2, 2}, {0, 0}}, 3},
  };
  for (const auto& [lines, used] : cases) EXPECT_EQ(session::tableLinesInUse(lines), used) << lines.size();
}

TEST(QvrddReport, PrintsForATerminalOrToFileAndFailsOnWhatWasNotRead) {
  struct Case {
    std::string args;
    int exitCode;
    std::vector<std::string> out;
    std::string err;  // in standard error
  };
  const Case cases[] = {
      {"report", 0, {"Configuration report", "QLR-SIM", "tank shape", "flat ceiling", "Linearisation table"}, ""},
      {"report --lang de", 0, {"Tankgeometrie", "Flachdecke"}, ""},
      {"report --format html", 0, {"<!DOCTYPE html>", "<td>QLR-SIM</td>", "</html>"}, ""},
      // The device refuses command 13 (tag, descriptor, date): those are
      // not read, the rest is reported, and the exit code says so.
      {"report --fault response:13=5", 1, {"not read", "tank shape"}, "not read: Tag (tag)"},
      {"report --device none", 2, {}, "report needs a device"},
  };
  for (const auto& c : cases) {
    const auto r = qvr::testing::run(std::string(QVRDD_PATH) + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    for (const auto& shown : c.out) EXPECT_NE(r.out.find(shown), std::string::npos) << c.args << ": " << shown;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
