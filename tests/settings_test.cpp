// Reading the access codes from a settings text and a settings file; the
// codes in force as a snapshot.
#include "support/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using qvr::support::parseAccessCodes;

TEST(Settings, FactoryValues) {
  const qvr::support::AccessCodes codes;
  EXPECT_EQ(codes.user, (std::vector<std::int64_t>{517, 729, 864}));
  EXPECT_EQ(codes.service, (std::vector<std::int64_t>{729, 864}));
  EXPECT_EQ(codes.debug, (std::vector<std::int64_t>{864}));
  EXPECT_EQ(codes.serviceView, (std::vector<std::int64_t>{58214, 58213, 653, 729, 864}));
  EXPECT_EQ(codes.serviceMenu, (std::vector<std::int64_t>{653, 729, 864, 58214}));
  EXPECT_EQ(codes.serviceMenuOffline, (std::vector<std::int64_t>{653, 729, 864}));
  EXPECT_EQ(codes.menuReadOnly, (std::vector<std::int64_t>{58214}));
  EXPECT_EQ(codes.downloadUnlock, 517);
}

TEST(Settings, RolesReplaceOnlyWhatTheyName) {
  auto codes = parseAccessCodes("# comment\n\nuser = 1, 2 ,3\r\ndebug=9 # trailing\ndownload_unlock = 7\n");
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->user, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(codes->debug, (std::vector<std::int64_t>{9}));
  EXPECT_EQ(codes->service, (std::vector<std::int64_t>{729, 864}));
  EXPECT_EQ(codes->downloadUnlock, 7);
  EXPECT_EQ(codes->serviceMenu, (std::vector<std::int64_t>{653, 729, 864, 58214}));
}

TEST(Settings, MenuRolesReplaceTheirCodes) {
  auto codes = parseAccessCodes("service_menu = 11, 12\nservice_menu_offline = 13\nmenu_read_only = 14, 15\n");
  ASSERT_TRUE(codes);
  EXPECT_EQ(codes->serviceMenu, (std::vector<std::int64_t>{11, 12}));
  EXPECT_EQ(codes->serviceMenuOffline, (std::vector<std::int64_t>{13}));
  EXPECT_EQ(codes->menuReadOnly, (std::vector<std::int64_t>{14, 15}));
  EXPECT_EQ(codes->serviceView, (std::vector<std::int64_t>{58214, 58213, 653, 729, 864}));
}

TEST(Settings, MalformedTextIsRejectedWithAReason) {
  for (const char* text :
       {"user", "user =", "user = 1,,2", "user = 4711,", ",5", "user = x", "owner = 1", "download_unlock = 1, 2",
        "user = 99999999999999999999", "service_menu =", "menu_read_only = 58214 58213"}) {
    std::string error;
    EXPECT_FALSE(parseAccessCodes(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// A file that cannot be used is an error naming the file (and the line),
// and the codes in force stay as they were.
TEST(Settings, AFileThatCannotBeUsedIsAnErrorNamingIt) {
  const std::filesystem::path folder = ::testing::TempDir() + "settings_test_files";
  std::filesystem::create_directories(folder);
  const std::string badLine = (folder / "bad_line.settings").string();
  std::ofstream(badLine) << "# codes\nuser = 1, 2\n\nservice = 3,x\n";
  const std::string missing = (folder / "missing.settings").string();
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {missing, "settings file " + missing + ": cannot be read"},
      {folder.string(), "settings file " + folder.string() + ": is a folder"},
      {badLine, "settings file " + badLine + ", line 4: codes must be integers"},
  };
  const auto before = qvr::support::accessCodes();
  for (const auto& c : cases) {
    try {
      qvr::support::readSettingsFile(c.path);
      ADD_FAILURE() << "accepted: " << c.path;
    } catch (const qvr::support::SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    std::string error;
    EXPECT_FALSE(qvr::support::useSettingsFile(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(qvr::support::accessCodes(), before) << "the codes in force changed for " << c.path;
  }
  std::filesystem::remove_all(folder);
}

// A reader's snapshot stays whole while a reload puts other codes in force.
TEST(Settings, AReloadLeavesAReadersSnapshotWhole) {
  const std::string path = ::testing::TempDir() + "settings_test_reload.settings";
  const auto held = qvr::support::accessCodes();
  const auto heldUsers = held->user;
  std::ofstream(path) << "user = 11\n";
  ASSERT_TRUE(qvr::support::useSettingsFile(path));
  std::filesystem::remove(path);
  EXPECT_EQ(qvr::support::accessCodes()->user, (std::vector<std::int64_t>{11}));
  EXPECT_EQ(held->user, heldUsers);
  EXPECT_NE(qvr::support::accessCodes(), held);
}

}  // namespace
