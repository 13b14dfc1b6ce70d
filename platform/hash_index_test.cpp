#include "platform/hash_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

// Values added under few hashes, so that most collide, and enough of them that the
// table grows several times: each value is found under its own hash and no other.
TEST(HashIndexTest, EveryLineIsFoundUnderItsHashThroughCollisionsAndGrowth) {
  struct Case {
    const char* name;
    uint64_t hashes;  // distinct hashes the lines share
    uint64_t first;   // the first of them; 0 stands beside 1
  };
  const Case kCases[] = {
      {"all distinct", 5000, 100}, {"seven hashes", 7, 2}, {"one hash", 1, 0}, {"0 and 1", 2, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HashIndex<size_t> index;
    const size_t lines = 5000;
    for (size_t line = 0; line < lines; ++line) index.Add(c.first + line % c.hashes, line);
    for (uint64_t hash = c.first; hash < c.first + c.hashes; ++hash) {
      std::set<size_t> found;
      index.Any(hash, [&](size_t line) {
        found.insert(line);
        return false;
      });
      std::set<size_t> wanted;
      for (size_t line = hash - c.first; line < lines; line += c.hashes) wanted.insert(line);
      // 0 and 1 share a slot mark: both sets are offered, and callers compare the line.
      if (c.first == 0 && c.hashes == 2) {
        for (size_t line = 0; line < lines; ++line) wanted.insert(line);
      }
      EXPECT_EQ(found, wanted) << "hash " << hash;
    }
    EXPECT_FALSE(index.Any(c.first + c.hashes + 1, [](size_t) { return true; }));
  }
}

TEST(HashIndexTest, AnyStopsAtTheFirstLineFoundAndClearForgetsAll) {
  HashIndex<size_t> index;
  for (size_t line = 0; line < 10; ++line) index.Add(42, line);
  int asked = 0;
  EXPECT_TRUE(index.Any(42, [&](size_t) { return ++asked == 3; }));
  EXPECT_EQ(asked, 3);
  index.Clear();
  EXPECT_FALSE(index.Any(42, [](size_t) { return true; }));
}

// Removals in the middle of runs of colliding and neighbouring hashes, in a table
// kept small: every value not removed is still found, and no removed one.
TEST(HashIndexTest, RemovalKeepsEveryOtherValueFindable) {
  struct Case {
    const char* name;
    uint64_t hashes;  // distinct hashes, neighbours in the table
    size_t every;     // every nth value is removed
  };
  const Case kCases[] = {{"one hash", 1, 2}, {"three neighbours", 3, 3}, {"many", 40, 5}, {"all", 7, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HashIndex<size_t> index;
    const size_t values = 200;
    auto hashOf = [&](size_t value) { return 16 + value % c.hashes; };
    for (size_t value = 0; value < values; ++value) index.Add(hashOf(value), value);
    for (size_t value = 0; value < values; value += c.every) {
      EXPECT_TRUE(index.Remove(hashOf(value), [&](size_t v) { return v == value; })) << value;
    }
    EXPECT_FALSE(index.Remove(hashOf(0), [](size_t v) { return v == 0; }));
    for (size_t value = 0; value < values; ++value) {
      const bool removed = value % c.every == 0;
      EXPECT_EQ(index.Any(hashOf(value), [&](size_t v) { return v == value; }), !removed) << value;
    }
    // Added again after the removals, into the freed slots.
    for (size_t value = 0; value < values; value += c.every) index.Add(hashOf(value), value);
    for (size_t value = 0; value < values; ++value) {
      EXPECT_TRUE(index.Any(hashOf(value), [&](size_t v) { return v == value; })) << value;
    }
  }
}

TEST(HashIndexTest, TheHashIgnoresOnlyAsciiLetterCase) {
  EXPECT_EQ(CaseBlindHash("File12"), CaseBlindHash("FILE12"));
  EXPECT_EQ(CaseBlindHash("zel:///c:\\web1.html"), CaseBlindHash("ZEL:///C:\\WEB1.HTML"));
  EXPECT_NE(CaseBlindHash("File12"), CaseBlindHash("File21"));
  EXPECT_NE(CaseBlindHash("\xe4"), CaseBlindHash("\xc4"));
  EXPECT_NE(CaseBlindHash(""), CaseBlindHash(" "));
}

}  // namespace
}  // namespace platform
