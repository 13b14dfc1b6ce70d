// For tests: a search index holding the given pages, as a scan would have left it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/search/search_index.h"

namespace testing_support {

struct TitledPage {
  int32_t entry = 0;
  std::string title;
  std::string body;
};

// The index closes on return, so a test can open the file itself. A failed ASSERT_TRUE leaves only
// this function: the calling test runs on unless it checks for the failure.
inline void WriteIndex(const std::string& hostPath, const std::vector<TitledPage>& pages) {
  search::SearchIndex index(hostPath, search::SearchIndex::Mode::kWrite, 1000);
  ASSERT_TRUE(index.ok()) << index.error();
  for (const TitledPage& page : pages) {
    // The entry's number keeps addresses and paths apart: entry 7 lies in Web7.html.
    std::string number = std::to_string(page.entry);
    search::IndexedPage indexed{page.entry,
                                "http://site.test/" + number,
                                "C:\\Prog\\Web" + number + ".html",
                                page.title,
                                page.body,
                                "stamp",
                                "text/html"};
    ASSERT_TRUE(index.Put(indexed)) << index.error();
  }
}

}  // namespace testing_support
