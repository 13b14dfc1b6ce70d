/*
 * Feeds made-up entry reports to ProgressLines and compares the exact text that reaches a string
 * stream. The fixture installs a fake host whose clock moves only when a test sets it, so delays
 * are tested without waiting. With the clock at rest, lines stay gathered until a flush, the size
 * limit or the end of the object writes them.
 */
#include "mainwindow/cli/progress_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/fake_host.h"

namespace Window {
namespace {

// The count is fixed at 12, so the expected lines all begin with "[number/12]".
EntryReport Report(int32_t number, EntryOutcome outcome, std::string address = "http://h/p",
                   std::string reason = "") {
  EntryReport report;
  report.number = number;
  report.count = 12;
  report.address = std::move(address);
  report.outcome = outcome;
  report.reason = std::move(reason);
  return report;
}

EntryReport KeptCopy(EntryReport report) {
  report.keptStoredCopy = true;
  return report;
}

class ProgressLinesTest : public ::testing::Test {
 protected:
  ProgressLinesTest() {
    // Well above drawnAt_'s initial -1, so a status line is due at the first FlushIfDue.
    host.elapsed = 50.0;
    platform::SetHost(&host);
  }
  // The host is a member of the fixture and dies with it, so it is uninstalled first, or the
  // platform would keep a dangling pointer.
  ~ProgressLinesTest() override { platform::SetHost(nullptr); }

  testing_support::FakeHost host;
  std::ostringstream out;
};

TEST_F(ProgressLinesTest, OneLinePerEntry) {
  struct Case {
    EntryReport report;
    const char* line;
  };
  const Case cases[] = {
      {Report(3, EntryOutcome::kStored), "[3/12] http://h/p: stored\n"},
      {Report(4, EntryOutcome::kSkipped), "[4/12] http://h/p: skipped\n"},
      {Report(5, EntryOutcome::kFailed, "http://h/p", "HTTP 404"), "[5/12] http://h/p: failed (HTTP 404)\n"},
      {Report(6, EntryOutcome::kFailed, "", "no address"), "[6/12] (no address): failed (no address)\n"},
      {Report(7, EntryOutcome::kStored, "http://h/\x1b[2J\x7f"), "[7/12] http://h/\\x1B[2J\\x7F: stored\n"},
      {Report(7, EntryOutcome::kStored, "\x01http://h/\t\tp\x1f"),
       "[7/12] \\x01http://h/\\x09\\x09p\\x1F: stored\n"},
      {Report(8, EntryOutcome::kUnchanged), "[8/12] http://h/p: unchanged\n"},
      {Report(9, EntryOutcome::kUpdated), "[9/12] http://h/p: updated\n"},
      {KeptCopy(Report(10, EntryOutcome::kFailed, "http://h/p", "HTTP 503")),
       "[10/12] http://h/p: failed (HTTP 503), kept the stored copy\n"},
  };
  for (const Case& c : cases) {
    // Each case has its own stream, so its text is compared alone. The clock stands still, so
    // without the explicit Flush the line would still be gathered.
    std::ostringstream line;
    ProgressLines lines(line);
    lines.EntryDone(c.report);
    lines.Flush();
    EXPECT_EQ(line.str(), c.line);
  }
}

TEST_F(ProgressLinesTest, LinesWaitNoLongerThanTheMaximumDelay) {
  ProgressLines lines(out);
  lines.EntryDone(Report(1, EntryOutcome::kSkipped));
  // The second entry does not restart the wait: oldestAt_ stays at 50.0, the first entry's time,
  // so both lines are due at 50.1.
  host.elapsed = 50.0 + ProgressLines::kMaxDelaySeconds / 2;
  lines.EntryDone(Report(2, EntryOutcome::kSkipped));
  lines.FlushIfDue();
  EXPECT_EQ(out.str(), "");
  host.elapsed = 50.0 + ProgressLines::kMaxDelaySeconds;
  lines.FlushIfDue();
  EXPECT_EQ(out.str(), "[1/12] http://h/p: skipped\n[2/12] http://h/p: skipped\n");
}

TEST_F(ProgressLinesTest, AnEntryFinishedLateWritesTheWaitingLines) {
  ProgressLines lines(out);
  lines.EntryDone(Report(1, EntryOutcome::kSkipped));
  host.elapsed = 60.0;
  // No FlushIfDue call is needed here, as EntryDone makes the check itself: the first line has
  // waited 10 seconds.
  lines.EntryDone(Report(2, EntryOutcome::kStored));
  EXPECT_EQ(out.str(), "[1/12] http://h/p: skipped\n[2/12] http://h/p: stored\n");
}

TEST_F(ProgressLinesTest, ManyGatheredBytesAreWrittenAtOnce) {
  ProgressLines lines(out);
  const std::string address = "http://h/" + std::string(1000, 'a');
  int32_t entry = 0;
  while (out.str().empty() && entry < 1000) lines.EntryDone(Report(++entry, EntryOutcome::kSkipped, address));
  // The clock is at rest, so only the size limit can cause this write. A line is about 1027 bytes,
  // so the 64th passes 65536, and the overrun is less than one line, well inside the two
  // addresses' length allowed below.
  EXPECT_GE(out.str().size(), ProgressLines::kMaxGatheredBytes);
  EXPECT_LT(out.str().size(), ProgressLines::kMaxGatheredBytes + 2 * address.size());
}

TEST_F(ProgressLinesTest, NothingGatheredIsLostAtTheEnd) {
  {
    ProgressLines lines(out);
    lines.EntryDone(Report(1, EntryOutcome::kStored));
  }
  // Nothing was flushed by hand: the destructor at the end of the inner scope wrote the line
  // through Finish.
  EXPECT_EQ(out.str(), "[1/12] http://h/p: stored\n");
}

TEST_F(ProgressLinesTest, QuietShowsOnlyFailures) {
  {
    ProgressLines lines(out, {.quiet = true, .status = {}});
    lines.EntryDone(Report(1, EntryOutcome::kStored));
    lines.EntryDone(Report(2, EntryOutcome::kSkipped));
    lines.EntryDone(Report(3, EntryOutcome::kFailed, "http://h/p", "HTTP 500"));
  }
  // The number is still 3: the quiet entries write no line but keep their places in the count.
  EXPECT_EQ(out.str(), "[3/12] http://h/p: failed (HTTP 500)\n");
}

// On a terminal: the status line stands below the lines, redrawn in place, and goes
// before the summary.
TEST_F(ProgressLinesTest, AStatusLineIsRedrawnBelowTheLines) {
  ProgressStyle style;
  style.status = [](int32_t done) { return "<" + std::to_string(done) + " done>"; };
  ProgressLines lines(out, style);
  lines.FlushIfDue();
  EXPECT_EQ(out.str(), "\r\x1b[K<0 done>");
  // The clock has not moved since the status line was drawn, so neither the new line nor the
  // redraw is due.
  lines.EntryDone(Report(1, EntryOutcome::kStored));
  EXPECT_EQ(out.str(), "\r\x1b[K<0 done>") << "redrawn sooner than the delay";
  host.elapsed = 50.0 + ProgressLines::kMaxDelaySeconds;
  lines.FlushIfDue();
  EXPECT_EQ(out.str(), "\r\x1b[K<0 done>\r\x1b[K[1/12] http://h/p: stored\n<1 done>");
  lines.EntryDone(Report(2, EntryOutcome::kSkipped));
  // Finish clears the status line and writes the second entry's line, but draws no new status
  // below it.
  lines.Finish();
  EXPECT_EQ(
      out.str(),
      "\r\x1b[K<0 done>\r\x1b[K[1/12] http://h/p: stored\n<1 done>\r\x1b[K[2/12] http://h/p: skipped\n");
}

}  // namespace
}  // namespace Window
