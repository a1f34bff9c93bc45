// Reading the access codes from a settings text.
#include "support/settings.hpp"

#include <gtest/gtest.h>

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

}  // namespace
