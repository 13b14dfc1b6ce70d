/*
 * Fills a PageStamps out of order through Add, Set and Erase and compares its keys with StampKey
 * of the stamp expected to be left, then checks that similar stamps get different keys.
 */
#include "mainwindow/search/page_stamps.h"

#include <gtest/gtest.h>

namespace {

using search::PageStamps;
using search::StampKey;

TEST(PageStampsTest, KeepsTheLastStampOfEachEntryInAnyOrder) {
  PageStamps stamps;
  stamps.Add(30, "300 1.5 2:30");
  stamps.Add(10, "100 1.5 2:10");
  stamps.Add(20, "200 1.5 2:20");
  stamps.Add(10, "101 1.6 2:10");
  stamps.Set(40, StampKey("400 1.5 2:40"));
  stamps.Set(20, StampKey("201 1.7 2:20"));
  stamps.Erase(30);
  // Entry 35 was never added: erasing it must leave its neighbour 40 alone.
  stamps.Erase(35);
  struct Case {
    int32_t entry;
    std::string stamp;
  };
  // The search for 5 lands on entry 10 and that for 35 on entry 40, so Key must compare the entry
  // it found before using its key.
  const std::vector<Case> cases = {
      {10, "101 1.6 2:10"}, {20, "201 1.7 2:20"}, {30, ""}, {35, ""}, {40, "400 1.5 2:40"}, {5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(stamps.Key(c.entry), StampKey(c.stamp));
  }
}

TEST(PageStampsTest, StampsThatDifferHaveKeysThatDiffer) {
  const std::vector<std::string> stamps = {"",           "10 1.5 2:3", "10 1.5 2:4",
                                           "10 1.6 2:3", "11 1.5 2:3", "10 1.50 2:3"};
  // Compares each pair once; some of the stamps differ in a single character.
  for (size_t i = 0; i < stamps.size(); ++i) {
    for (size_t j = i + 1; j < stamps.size(); ++j) {
      SCOPED_TRACE(stamps[i] + " / " + stamps[j]);
      EXPECT_NE(StampKey(stamps[i]), StampKey(stamps[j]));
    }
  }
}

}  // namespace
