// For tests: an index file in a folder of its own, and what a query finds in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/search/search_index.h"

namespace testing_support {

class IndexFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/index-file-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/Search index.db";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Put(search::SearchIndex& index, int32_t entry, const std::string& body) {
    ASSERT_TRUE(index.Put({entry, "http://h/" + std::to_string(entry), "C:\\P\\Web.html", "", body, "s", ""}))
        << index.error();
  }

  // The entries and snippets the query finds, "entry: snippet" each.
  std::vector<std::string> Find(search::SearchIndex& index, const std::string& match) {
    std::vector<search::Hit> hits;
    EXPECT_TRUE(index.Search(match, 10, "[", "]", hits)) << index.error();
    std::vector<std::string> found;
    for (const search::Hit& hit : hits) found.push_back(std::to_string(hit.entry) + ": " + hit.snippet);
    return found;
  }

  std::string folder_;
  std::string path_;
};

}  // namespace testing_support
