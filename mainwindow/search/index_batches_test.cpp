#include "mainwindow/search/index_batches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "mainwindow/search/index_file_fixture.h"

namespace search {
namespace {

class IndexBatchesTest : public testing_support::IndexFileTest {
 protected:
  // A page of words no other page has: every page adds as much to the index.
  StoredPage WritePage(int32_t entry) {
    std::mt19937 letters(static_cast<uint32_t>(entry));
    std::string body = "<html><body><p>";
    for (int word = 0; word < 1500; ++word) {
      for (int letter = 0; letter < 6; ++letter) body += static_cast<char>('a' + letters() % 26);
      body += ' ';
    }
    body += "</p></body></html>\n";
    const std::string hostPath = folder_ + "/Web" + std::to_string(entry) + ".html";
    std::ofstream(hostPath, std::ios::binary) << body;
    return {entry, "http://site.test/" + std::to_string(entry),
            "C:\\P\\Web" + std::to_string(entry) + ".html", hostPath};
  }

  int64_t Bytes(const std::string& hostPath) const {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  }
};

// Closing the index copies what the write-ahead file holds and syncs it, and the scan's
// end waits for that: the file must stay short however many pages a scan takes in.
TEST_F(IndexBatchesTest, TheWriteAheadFileStaysShortAcrossManyBatches) {
  // A commit that merges the engine's pieces of index writes a few megabytes at once.
  constexpr int64_t kShortBytes = 4 << 20;
  int64_t longest = 0;
  {
    IndexBatches batches(path_);
    for (int32_t entry = 1; entry <= 400; ++entry) {
      batches.Take({WritePage(entry), "text/html", true});
      if (entry % 20 == 0) {
        batches.Commit();
        longest = std::max(longest, Bytes(path_ + "-wal"));
      }
    }
    ASSERT_FALSE(batches.stopped()) << batches.TakeNotes();
  }
  // The pages took far more room than the bound, or the test would show nothing.
  ASSERT_GT(Bytes(path_), 2 * kShortBytes);
  EXPECT_LE(longest, kShortBytes);
}

}  // namespace
}  // namespace search
