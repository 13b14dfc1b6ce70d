/*
 * Queues pages with full, missing and empty texts and checks that Job gives back the values they
 * went in with.
 */
#include "mainwindow/search/queued_job.h"

#include <gtest/gtest.h>

namespace {

TEST(QueuedJobTest, GivesBackEachFieldAsItWasQueued) {
  struct Case {
    const char* why;
    search::StoredPage page;
    std::string contentType;
    bool placed;
  };
  // Two cases leave the stamp key out and one sets it to 0, so a key of zero must stay distinct
  // from no key. Empty texts beside filled ones would show an end noted at the wrong place.
  const std::vector<Case> cases = {
      {"a fetched page",
       {7, "http://site.test/a?b=c", "C:\\Prog\\Web7.html", "/home/me/drive_c/Prog/Web7.html", 0x1234},
       "text/html; charset=utf-8",
       true},
      {"a page passed, its file not looked at", {8, "http://x/", "C:\\P\\W8.html", "/p/W8.html"}, "", false},
      {"empty texts between others", {9, "", "C:\\P\\W9.html", "", 0}, "text/plain", true},
      {"all empty", {10, "", "", ""}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.page.address + " | " + c.page.path + " | " + c.page.hostPath +
                 " | " + c.contentType);
    const search::IndexJob job = search::QueuedJob(c.page, c.contentType, c.placed).Job();
    EXPECT_EQ(job.page.entry, c.page.entry);
    EXPECT_EQ(job.page.address, c.page.address);
    EXPECT_EQ(job.page.path, c.page.path);
    EXPECT_EQ(job.page.hostPath, c.page.hostPath);
    EXPECT_EQ(job.page.seenStampKey, c.page.seenStampKey);
    EXPECT_EQ(job.contentType, c.contentType);
    EXPECT_EQ(job.placed, c.placed);
  }
}

}  // namespace
