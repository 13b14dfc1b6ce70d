/*
 * Checks PageValidators against a real side file in a temporary tree: the exact bytes Save writes,
 * what a second object reads back, and the cases where Find must answer with nothing. Each test
 * starts with an empty tree, so Load finds no file unless the test has written one.
 */
#include "mainwindow/page_validators.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_tree.h"

namespace Window {
namespace {

using transfer::Validators;

class PageValidatorsTest : public ::testing::Test {
 protected:
  std::string Path() const { return tree.Host("C:\\Prog\\Page validators.txt"); }
  // A fresh object knows nothing of earlier Put calls, so its answers can come only from the file.
  PageValidators Loaded() const {
    PageValidators loaded;
    loaded.Load(Path());
    return loaded;
  }

  testing_support::TempTree tree;
};

// The three entries carry an ETag alone, a date alone, and both with a length of 0. An empty
// validator still gets its tab, which keeps five fields in each line.
TEST_F(PageValidatorsTest, WhatIsPutIsFoundAgainAfterASave) {
  PageValidators validators;
  validators.Load(Path());
  validators.Put(1, "http://h/a", {"\"x\"", ""}, 10);
  validators.Put(2, "http://h/b", {"", "Sat, 12 Dec 2026 10:00:00 GMT"}, 20);
  validators.Put(3, "http://h/c", {"W/\"y\"", "Sun, 13 Dec 2026 10:00:00 GMT"}, 0);
  ASSERT_TRUE(validators.Save());
  EXPECT_EQ(tree.Read("C:\\Prog\\Page validators.txt"),
            "1\t10\thttp://h/a\t\"x\"\t\n"
            "2\t20\thttp://h/b\t\tSat, 12 Dec 2026 10:00:00 GMT\n"
            "3\t0\thttp://h/c\tW/\"y\"\tSun, 13 Dec 2026 10:00:00 GMT\n");
  PageValidators loaded = Loaded();
  EXPECT_EQ(loaded.Find(1, "http://h/a", 10), (Validators{"\"x\"", ""}));
  EXPECT_EQ(loaded.Find(2, "http://h/b", 20), (Validators{"", "Sat, 12 Dec 2026 10:00:00 GMT"}));
  EXPECT_EQ(loaded.Find(3, "http://h/c", 0), (Validators{"W/\"y\"", "Sun, 13 Dec 2026 10:00:00 GMT"}));
}

struct MismatchCase {
  const char* what;
  int32_t entry;
  const char* url;
  int64_t length;
};

// Each case changes one of entry, address and length and keeps the other two as recorded, such as
// length 11 against 10, so each comparison is tested by itself.
TEST_F(PageValidatorsTest, ValidatorsApplyOnlyToThePageTheyCameWith) {
  PageValidators validators;
  validators.Load(Path());
  validators.Put(5, "http://h/a", {"\"x\"", ""}, 10);
  const MismatchCase cases[] = {
      {"another entry", 6, "http://h/a", 10},
      {"another address", 5, "http://h/b", 10},
      {"another length", 5, "http://h/a", 11},
  };
  for (const MismatchCase& c : cases)
    EXPECT_TRUE(validators.Find(c.entry, c.url, c.length).empty()) << c.what;
}

// Each entry first gets a record that can be kept, then a Put that cannot: a tab in the ETag, a
// line end in the address, no validators at all. All three records are erased, and Save writes a
// file without lines.
TEST_F(PageValidatorsTest, WhatALineCannotHoldIsForgotten) {
  PageValidators validators;
  validators.Load(Path());
  validators.Put(1, "http://h/a", {"\"x\"", ""}, 10);
  validators.Put(2, "http://h/b", {"\"y\"", ""}, 10);
  validators.Put(3, "http://h/c", {"\"z\"", ""}, 10);
  validators.Put(1, "http://h/a", {"\"x\ty\"", ""}, 10);
  validators.Put(2, "http://h/b\nx", {"\"y\"", ""}, 10);
  validators.Put(3, "http://h/c", {}, 10);
  ASSERT_TRUE(validators.Save());
  EXPECT_EQ(tree.Read("C:\\Prog\\Page validators.txt"), "");
}

// Entry 2 has three fields and entry 5 has six, "x" is no entry number and "-" no length. Entry 6
// lacks its line end but has five fields, the last one empty, so it is kept.
TEST_F(PageValidatorsTest, DamagedLinesAreSkipped) {
  tree.Write("C:\\Prog\\Page validators.txt",
             "1\t10\thttp://h/a\t\"x\"\t\n"
             "2\t10\thttp://h/b\n"
             "x\t10\thttp://h/c\t\"z\"\t\n"
             "4\t-\thttp://h/d\t\"w\"\t\n"
             "5\t10\thttp://h/e\t\"v\"\t\textra\n"
             "6\t10\thttp://h/f\t\"u\"\t");
  PageValidators loaded = Loaded();
  EXPECT_EQ(loaded.Find(1, "http://h/a", 10), (Validators{"\"x\"", ""}));
  EXPECT_TRUE(loaded.Find(2, "http://h/b", 10).empty());
  EXPECT_TRUE(loaded.Find(4, "http://h/d", 10).empty());
  EXPECT_TRUE(loaded.Find(5, "http://h/e", 10).empty());
  EXPECT_EQ(loaded.Find(6, "http://h/f", 10), (Validators{"\"u\"", ""}));
}

// Load finds no file here, which counts as no change, so Save reports success without creating
// one.
TEST_F(PageValidatorsTest, NothingChangedWritesNothing) {
  PageValidators validators;
  validators.Load(Path());
  EXPECT_TRUE(validators.Save());
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Page validators.txt"));
}

}  // namespace
}  // namespace Window
