// What qvrdd prints for a person: `--format text` on the verbs that show
// values, the overview, the usage without arguments and --help on every
// verb. JSON stays the default (qvrdd_test, qvrdd_device_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "session/text_table.hpp"
#include "support/process.hpp"

namespace {

using qvr::testing::run;

const std::string kTool = QVRDD_PATH;

struct Case {
  std::string args;
  int exitCode;
  std::vector<std::string> shows;    // each somewhere in standard output
  std::vector<std::string> hides{};  // none of these
};

TEST(QvrddText, EachVerbPrintsForAPersonWithTheSameExitCode) {
  const Case cases[] = {
      {"identity --format text", 0, {"Korvantis", "Level (Microwave)", "UploadMenuDTM"}},
      // Labels and enumeration texts in the chosen language; a value the
      // person gave, in its display format and its unit relation's unit.
      {"var parTankShape --format text", 0, {"tank shape  (parTankShape)", "flat ceiling", "not read"}},
      {"var parTankShape --format text --lang de", 0, {"Tankgeometrie", "Klöpperdecke"}, {"tank shape"}},
      {"var parEmptyCalibration --format text --set parDistanceUnit=44 --set parEmptyCalibration=12.5",
       0,
       {"12.500 ft"},
       {"not read"}},
      // The unit variable is read before a value is shown with its unit.
      {"read parTankShape parEmptyCalibration --format text", 0, {"flat ceiling", "20.000 m", "read"}},
      {"read parTankShape --format text --lang de", 0, {"Tankgeometrie", "Flachdecke"}},
      {"read parTankShape --fault silent:174 --format text", 1, {"not read", "failed: "}},
      {"write parOperationCode=517 parTankShape=3 --format text", 0, {"***", "stilling well", "written"}, {"517"}},
      {"write parTankShape=3 --format text", 1, {"not sent: parTankShape is read-only"}},
      {"write parOperationCode=517 parTankShape=3 --fault response:175=7 --format text",
       1,
       {"refused: In write protect mode (response code 7)"}},
      {"run Restart_Device --answer abort --format text",
       0,
       {"prompt", "Device will be restarted", "-> abort", "end: aborted"}},
      {"run ReadTableFromDevice_StdLin --format text", 0, {"exchange", "command 174: answered", "end: done"}},
      {"run ReadTableFromDevice_StdLin --fault silent:174 --format text", 1, {"no device", "end: failed: "}},
      {"upload --format text", 0, {"device id 1234567", "tank shape", "flat ceiling", "20.000 m", "table: 32 lines"}},
      {"scan --format text", 0, {"QLR-SIM", "1A0F12D687", "yes"}},
      {"scan --addresses 1-2 --format text", 1, {}},
  };
  for (const auto& tc : cases) {
    const auto r = run(kTool + " " + tc.args);
    EXPECT_EQ(r.exitCode, tc.exitCode) << tc.args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty() || (r.out[0] != '{' && r.out[0] != '[')) << tc.args << ": JSON\n" << r.out;
    for (const auto& text : tc.shows)
      EXPECT_NE(r.out.find(text), std::string::npos) << tc.args << ": " << text << "\n" << r.out;
    for (const auto& text : tc.hides)
      EXPECT_EQ(r.out.find(text), std::string::npos) << tc.args << ": " << text << "\n" << r.out;
  }
}

TEST(QvrddText, TheOverviewFitsAScreenAndSaysWhereToSeeMore) {
  const auto r = run(kTool + " overview");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* text : {"Vantorel M", "device id 1234567", "basic setup  (CALIBRATION)", "flat ceiling", "20.000 m",
                           "[read-only]", "qvrdd --help", "qvrdd dump"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  std::istringstream lines(r.out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    EXPECT_LE(qvr::session::textWidth(line), 100u) << line;
  }
  EXPECT_LE(count, 24u) << r.out;

  const auto de = run(kTool + " overview --lang de");
  EXPECT_NE(de.out.find("Grundabgleich"), std::string::npos) << de.out;
  EXPECT_NE(de.out.find("Flachdecke"), std::string::npos) << de.out;
  // Without a device nothing is read, and nothing is made up.
  const auto none = run(kTool + " overview --device none");
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find("not read"), std::string::npos) << none.out;
  EXPECT_EQ(none.out.find("flat ceiling"), std::string::npos) << none.out;
  // A device that stops answering: each value says so, and the exit code.
  const auto silent = run(kTool + " overview --fault silent:174");
  EXPECT_EQ(silent.exitCode, 1);
  EXPECT_NE(silent.out.find("failed: "), std::string::npos) << silent.out;
}

TEST(QvrddText, AloneItPrintsUsageWithExamplesAndEveryVerbHasHelp) {
  const auto usage = run(kTool);
  EXPECT_EQ(usage.exitCode, 0) << usage.err;
  EXPECT_NE(usage.out.find("qvrdd --help"), std::string::npos) << usage.out;
  EXPECT_NE(usage.out.find("  qvrdd overview"), std::string::npos) << usage.out;

  const auto help = run(kTool + " --help");
  ASSERT_EQ(help.exitCode, 0);
  std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
  std::vector<std::string> verbs;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) verbs.push_back(line.substr(2, line.find(' ', 2) - 2));
  EXPECT_NE(std::find(verbs.begin(), verbs.end(), "run"), verbs.end()) << help.out;
  EXPECT_NE(std::find(verbs.begin(), verbs.end(), "overview"), verbs.end()) << help.out;
  for (const auto& verb : verbs) {
    const auto r = run(kTool + " " + verb + " --help");
    EXPECT_EQ(r.exitCode, 0) << verb << "\n" << r.err;
    EXPECT_NE(r.out.find("Usage:"), std::string::npos) << verb;
  }
}

TEST(TextTable, ColumnsLineUpByCharactersNotBytes) {
  qvr::session::TextTable table("  ");
  table.row({"Klöpperdecke", "0"}).row({"bypass", "2", "last"}).row({"x"});
  EXPECT_EQ(table.str(),
            "  Klöpperdecke  0\n"
            "  bypass        2  last\n"
            "  x\n");
  EXPECT_EQ(qvr::session::oneLine("distance process\r\nconn.  to min."), "distance process conn. to min.");
}

}  // namespace
