#include "bench/bench_pages.h"

#include <gtest/gtest.h>

namespace bench_support {
namespace {

// Every tool's stored file is compared with these bytes, and the goals name the page
// size: the length must be exact at every size, also below the HTML frame's own.
TEST(BenchPagesTest, PageHasExactlyTheAskedSize) {
  const int64_t sizes[] = {0, 1, 30, 46, 47, 48, 10 * 1024, 5 * 1024 * 1024};
  for (int64_t size : sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    EXPECT_EQ(PageBytes(7, size).size(), static_cast<size_t>(size));
  }
}

TEST(BenchPagesTest, PagesOfOneSizeDifferAndRepeat) {
  const int64_t size = 10 * 1024;
  EXPECT_EQ(PageBytes(3, size), PageBytes(3, size));
  EXPECT_NE(PageBytes(3, size).substr(100), PageBytes(4, size).substr(100));
  EXPECT_TRUE(PageBytes(3, size).ends_with("</html>\n"));
}

// The servers answer exactly the paths that PagePath makes, and nothing else.
TEST(BenchPagesTest, PagePathReadsBackWhatItNames) {
  const PageRequest requests[] = {{1, 0, 0}, {7, 10 * 1024, 20}, {100000, 5 * 1024 * 1024, 40}};
  for (const PageRequest& request : requests) {
    const std::string path = PagePath(request.index, request.size, request.delayMillis);
    SCOPED_TRACE(path);
    EXPECT_EQ(ParsePagePath(path), request);
  }
}

TEST(BenchPagesTest, OtherPathsAreRefused) {
  const char* paths[] = {"",
                         "/",
                         "/pages/",
                         "/pages/10240/20/7",
                         "/pages/10240/20/7.htm",
                         "/pages/10240/20/7.html/",
                         "/pages/10240/20/7.html?x",
                         "/pages/10240/7.html",
                         "/pages/-1/20/7.html",
                         "/pages/10240/+20/7.html",
                         "/pages//20/7.html",
                         "/pages/10240/20/x.html",
                         "/pages/99999999999999999999/20/7.html",
                         "/other/10240/20/7.html"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ParsePagePath(path), std::nullopt);
  }
}

}  // namespace
}  // namespace bench_support
