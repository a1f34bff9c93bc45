// The name look-up every Compute starts with: each declared name at its
// declaration position, anything else not found. The table probes past
// names whose hashes share a slot, so the whole catalogues (hundreds of
// names, some sharing slots) are looked up, not just a few.
#include "frame/name_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/declarations.hpp"

namespace {

using qvr::frame::NameIndex;

std::vector<std::string> relationNames() {
  std::vector<std::string> names;
  for (const auto& r : qvr::frame::relations()) names.push_back(r.name);
  return names;
}

TEST(NameIndex, EveryDeclaredNameIsFoundAtItsPosition) {
  const std::vector<std::vector<std::string>> kinds = {
      qvr::frame::variableNames(),
      qvr::frame::commandNames(),
      qvr::frame::menuNames(),
      qvr::frame::methodNames(),
      relationNames(),
      qvr::frame::itemArrayNames(),
      qvr::frame::collectionNames(),
      {"only"},
      {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
  };
  for (const auto& names : kinds) {
    for (const bool reversed : {false, true}) {
      const std::vector<std::string> order = reversed ? std::vector<std::string>(names.rbegin(), names.rend()) : names;
      const NameIndex index(order);
      for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(index.find(order[i]), i) << order[i];
    }
  }
}

TEST(NameIndex, OnlyExactWholeNamesAreFound) {
  const std::vector<std::string> declared = qvr::frame::variableNames();
  const NameIndex index(declared);
  const NameIndex empty(std::vector<std::string>{});
  const std::string name = "parTankShape";
  ASSERT_TRUE(index.find(name));
  const std::vector<std::string> misses = {
      "",
      "PARTANKSHAPE",
      "partankshape",
      name.substr(0, name.size() - 1),
      name + "_",
      " " + name,
      name + std::string(1, '\0'),
      std::string(100000, 'p'),
      "\xc3\x28",
  };
  for (const auto& miss : misses) {
    EXPECT_FALSE(index.find(miss)) << miss;
    EXPECT_FALSE(empty.find(miss)) << miss;
  }
  EXPECT_FALSE(empty.find(name));
}

TEST(NameIndex, ARepeatedNameKeepsItsFirstPosition) {
  const NameIndex index(std::vector<std::string>{"first", "twice", "last", "twice"});
  EXPECT_EQ(index.find("twice"), 1u);
  EXPECT_EQ(index.find("last"), 2u);
}

}  // namespace
