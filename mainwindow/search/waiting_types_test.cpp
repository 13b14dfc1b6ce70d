/*
 * Checks WaitingTypes against a plain std::map given the same additions and erasures. Both sides
 * are written out as one string for entries 0 to 9, so a single comparison covers found, replaced
 * and absent entries, and a failure shows them all.
 */
#include "mainwindow/search/waiting_types.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Added = std::vector<std::pair<int32_t, std::string>>;

// What each entry from 0 to 9 finds: its header, or "-" when it does not wait.
std::string Found(const search::WaitingTypes& types) {
  std::string found;
  for (int32_t entry = 0; entry < 10; ++entry) {
    const std::string* type = types.Find(entry);
    found += std::to_string(entry) + "=" + (type ? *type : "-") + " ";
  }
  return found;
}

// The model: a later header overwrites an earlier one of its entry, and erasures come after all
// additions, as in the test's own loop.
std::string Expected(const Added& added, const std::vector<int32_t>& erased) {
  std::map<int32_t, std::string> kept;
  for (const auto& [entry, type] : added) kept[entry] = type;
  for (int32_t entry : erased) kept.erase(entry);
  std::string found;
  for (int32_t entry = 0; entry < 10; ++entry)
    found += std::to_string(entry) + "=" + (kept.count(entry) ? kept[entry] : "-") + " ";
  return found;
}

TEST(WaitingTypesTest, EachEntryFindsTheLastHeaderItWasGivenUntilErased) {
  struct Case {
    const char* why;
    Added added;
    std::vector<int32_t> erased;
  };
  // In the case with many headers, "a" comes again when the last four are c, d, e and f, so it is
  // stored a second time. The later "e" is still among the last four and reuses its number. Entry
  // 9 has an empty header, which must count as waiting and not as "-". Erasing 7, which was never
  // added, must change nothing.
  const std::vector<Case> cases = {
      {"in entry order, one header", {{1, "text/html"}, {2, "text/html"}, {5, "text/html"}}, {}},
      {"out of order", {{5, "a"}, {1, "b"}, {3, "c"}, {2, "d"}}, {}},
      {"an entry given again", {{1, "a"}, {2, "b"}, {1, "c"}}, {}},
      {"more different headers than are looked back at, then an early one again",
       {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}, {7, "a"}, {8, "e"}, {9, ""}},
       {}},
      {"erased, at the ends and in the middle", {{0, "a"}, {4, "b"}, {9, "a"}}, {0, 4, 9, 7}},
      {"the only entry erased", {{3, "a"}}, {3}},
  };
  for (const Case& c : cases) {
    std::string given;
    for (const auto& [entry, type] : c.added) given += std::to_string(entry) + ":" + type + " ";
    SCOPED_TRACE(std::string(c.why) + ": " + given);
    search::WaitingTypes types;
    for (const auto& [entry, type] : c.added) types.Add(entry, type);
    for (int32_t entry : c.erased) types.Erase(entry);
    EXPECT_EQ(Found(types), Expected(c.added, c.erased));
  }
}

// Erase only marks the entry and leaves the header strings alone, so the pointer holds. No Add
// comes in between, as a growing list may move its strings.
TEST(WaitingTypesTest, AHeaderFoundStaysValidWhenItsEntryIsErased) {
  search::WaitingTypes types;
  types.Add(1, "text/html; charset=windows-1252");
  const std::string* type = types.Find(1);
  ASSERT_NE(type, nullptr);
  types.Erase(1);
  EXPECT_EQ(*type, "text/html; charset=windows-1252");
  EXPECT_EQ(types.Find(1), nullptr);
}

}  // namespace
