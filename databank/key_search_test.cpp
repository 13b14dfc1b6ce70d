#include "databank/key_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "databank/lines.h"

namespace {

using Data::detail::KeyMatcher;
using Data::detail::KeySearch;

constexpr size_t kNone = std::string_view::npos;

TEST(KeySearchTest, FindsTheFirstLineOfTheKey) {
  struct Case {
    const char* key;
    std::string block;
    size_t expected;
  };
  const Case cases[] = {
      {"b", "a=1\r\nb=2\r\nb=3\r\n", 5},
      {"B", "a=1\nb=2", 4},
      {" key ", "  KEY  = v\n", 0},
      {"key", "x=key=1\nkey=2\n", 8},  // the key inside a value is no line's key
      {"key", "xkey=1\n", kNone},
      {"key", "key\n=1\n", kNone},  // "=" on the next line
      {"key", "key x=1\n", kNone},
      {"key", "key", kNone},
      {"key", "key=", 0},
      {"k", "k=1", 0},
      {"a b", "a  b=1\na b=2\n", 7},
      {"File10", "File1=a\nFile100=b\nfile10 =c\n", 18},
      {"long key of many letters", std::string(100, 'x') + "\nlong KEY of many letters=1", 101},
      {"", "=1\n", kNone},
      {"a=b", "a=b=1\n", kNone},
      {"a\nb", "a\nb=1\n", kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeySearch(c.key).FirstLineOfKey(c.block), c.expected)
        << "key [" << c.key << "] in [" << c.block << "]";
  }
}

// The answer of matching line by line, as every other reader of the store does.
size_t FirstMatchingLine(const KeyMatcher& matcher, std::string_view block) {
  size_t found = kNone;
  Data::detail::ForEachLine(block, [&](std::string_view line, int64_t position) {
    if (!matcher.Matches(line)) return true;
    found = static_cast<size_t>(position);
    return false;
  });
  return found;
}

// Blocks of the letters that matter (the key's, blanks, "=", line ends) at random, so
// that near misses on both sides of every sixteen-byte step are tried.
class KeySearchWidthTest : public ::testing::TestWithParam<bool> {
 protected:
#ifdef __x86_64__
  KeySearchWidthTest() : saved_(KeySearch::wideSearch) { KeySearch::wideSearch = GetParam(); }
  ~KeySearchWidthTest() override { KeySearch::wideSearch = saved_; }

 private:
  bool saved_;
#endif
};

TEST_P(KeySearchWidthTest, AgreesWithMatchingLineByLine) {
#ifdef __x86_64__
  if (GetParam() && !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
#endif
  std::mt19937 random(20261213);
  const std::string alphabet = "aAbB =\r\n";
  for (int round = 0; round < 20000; ++round) {
    std::string key(1 + random() % 3, 'a');
    for (char& c : key) c = "ab"[random() % 2];
    std::string block(random() % 200, ' ');
    for (char& c : block) c = alphabet[random() % alphabet.size()];
    size_t expected = FirstMatchingLine(KeyMatcher(key), block);
    ASSERT_EQ(KeySearch(key).FirstLineOfKey(block), expected) << "key [" << key << "] in [" << block << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, KeySearchWidthTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "thirtyTwoAtATime" : "sixteenAtATime"; });

}  // namespace
