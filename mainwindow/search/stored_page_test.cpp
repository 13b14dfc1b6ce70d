#include "mainwindow/search/stored_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

// A page past the indexed size is read up to where a tag ends, so a character cut at the
// limit cannot turn the page's decoding to Latin-1, and the text beyond is left out.
TEST(StoredPageTest, APagePastTheIndexedSizeIsReadUpToATagEnd) {
  char folder[] = "/tmp/stored-page-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  std::string page =
      "<html><title>Big</title><p>d\xC3\xA9"
      "but</p><p>";
  if ((search::kIndexedPageBytes - page.size()) % 2 == 0) page += 'a';
  while (page.size() < search::kIndexedPageBytes + 10) page += "\xC3\xA9";
  page += "</p><p>lateword</p></html>";
  const std::string path = std::string(folder) + "/Web1.html";
  std::ofstream(path, std::ios::binary) << page;

  std::optional<search::IndexedPage> record =
      search::ReadStoredPage({1, "http://h/", "C:\\Prog\\Web1.html", path}, "text/html; charset=utf-8");
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->title, "Big");
  EXPECT_NE(record->body.find("d\xC3\xA9"
                              "but"),
            std::string::npos)
      << record->body.substr(0, 80);
  EXPECT_EQ(record->body.find("lateword"), std::string::npos);
}

}  // namespace
