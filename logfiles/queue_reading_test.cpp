/*
 * Checks that reading and deleting a top entry split a queue at the same place wherever line ends
 * and headers fall relative to the 64 KiB read block. Further tests cover a last line that is
 * still being written, and measure through /proc how many bytes a read takes in and how much
 * memory a deletion needs. All go through ReadTopEntry and DeleteTopEntry on C:\Prog\q.txt, so the
 * block reader, the splitter and the replacement are exercised together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "logfiles/file.h"
#include "logfiles/test_fixture.h"

namespace {

namespace fs = std::filesystem;

// The block in which queues are read: cases put their line ends and headers around it.
constexpr size_t kBlock = 1 << 16;

// Both headers are 7 bytes long, which the cases below subtract to place a line at an exact
// offset.
const std::string kHeader1 = "--- 1\r\n";
const std::string kHeader2 = "--- 2\r\n";

// One long line without a line end. The letter set every 97 bytes varies, so a block that is lost,
// repeated or swapped shows up in a comparison.
std::string Text(size_t length) {
  std::string text(length, 'x');
  for (size_t i = 0; i < length; i += 97) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// Lines "line N" from first to last, each ended by lineEnd.
std::string NumberedLines(int first, int last, const std::string& lineEnd) {
  std::string lines;
  for (int n = first; n <= last; ++n) lines += "line " + std::to_string(n) + lineEnd;
  return lines;
}

// A figure of this process from a /proc file ("rchar: 123", "VmHWM:  456 kB").
std::optional<long long> ProcFigure(const std::string& file, const std::string& key) {
  // The key must include its colon, as it is compared with a whole blank-separated word. A missing
  // file, a missing key or a value that is no number gives nullopt.
  std::ifstream in(file);
  std::string word;
  while (in >> word) {
    if (word != key) continue;
    long long value = 0;
    if (in >> value) return value;
  }
  return std::nullopt;
}

class QueueReadingTest : public testing_support::FileTest {
 protected:
  QueueReadingTest() { StartAccess(); }

  std::string Queue() const { return tree.Read("C:\\Prog\\q.txt"); }
  bool TempEmpty() const { return fs::is_empty(tree.Host("C:\\Temp")); }
};

// The expected top and rest have CR LF throughout, even where the queue has bare line feeds or no
// last line end.
struct SplitCase {
  std::string what;
  std::string queue;
  std::string top;
  std::string rest;
};

std::vector<SplitCase> SplitCases() {
  std::vector<SplitCase> cases = {
      {"empty queue", "", "", ""},
      {"headers only", kHeader1 + kHeader2, "", kHeader2},
      {"last entry without its line end", kHeader1 + "a", "a\r\n", ""},
      {"line of the rest without its line end", kHeader1 + "a\r\n" + kHeader2 + "b", "a\r\n",
       kHeader2 + "b\r\n"},
      {"top entry longer than several blocks", kHeader1 + Text(3 * kBlock) + "\r\n" + kHeader2 + "b\r\n",
       Text(3 * kBlock) + "\r\n", kHeader2 + "b\r\n"},
      {"top entry without its line end past a block", kHeader1 + Text(kBlock + 5), Text(kBlock + 5) + "\r\n",
       ""},
      {"rest without its line end past a block", kHeader1 + "a\r\n" + kHeader2 + Text(kBlock + 5), "a\r\n",
       kHeader2 + Text(kBlock + 5) + "\r\n"},
      {"lines before the first header across a block's end",
       Text(kBlock) + "\r\n" + kHeader1 + "a\r\n" + kHeader2 + "b\r\n", Text(kBlock) + "\r\na\r\n",
       kHeader2 + "b\r\n"},
      {"top entry of many lines across blocks",
       kHeader1 + NumberedLines(1, 20000, "\r\n") + kHeader2 + "b\r\n", NumberedLines(1, 20000, "\r\n"),
       kHeader2 + "b\r\n"},
      {"rest of bare line feeds across blocks", kHeader1 + "a\n" + kHeader2 + NumberedLines(1, 20000, "\n"),
       "a\r\n", kHeader2 + NumberedLines(1, 20000, "\r\n")},
      {"rest of many entries across blocks",
       kHeader1 + "a\r\n" + kHeader2 + NumberedLines(1, 9000, "\r\n") + kHeader1 +
           NumberedLines(1, 9000, "\n"),
       "a\r\n", kHeader2 + NumberedLines(1, 9000, "\r\n") + kHeader1 + NumberedLines(1, 9000, "\r\n")},
      {"carriage return alone at a block's end",
       kHeader1 + Text(kBlock - kHeader1.size() - 1) + "\rz\r\n" + kHeader2 + "b\r\n",
       Text(kBlock - kHeader1.size() - 1) + "\rz\r\n", kHeader2 + "b\r\n"},
      {"two carriage returns before a line feed", kHeader1 + "a\r\r\n" + kHeader2 + "b\r\r\n", "a\r\r\n",
       kHeader2 + "b\r\r\n"},
  };
  // The second header, and the CR LF before it, at every offset around a block's end.
  for (int shift = -4; shift <= 3; ++shift) {
    // The first header, this text and its CR LF add up to kBlock + shift bytes, which is where the
    // second header starts. With shift -4 its first four bytes end the block; with shift 1 the CR
    // is the block's last byte and the LF opens the next.
    std::string text = Text(kBlock + shift - kHeader1.size() - 2);
    cases.push_back({"second header at block end " + std::to_string(shift),
                     kHeader1 + text + "\r\n" + kHeader2 + "b\r\n", text + "\r\n", kHeader2 + "b\r\n"});
  }
  // A text line starting with "-" or "--" across a block's end is no header.
  for (const std::string dashes : {"-", "--"}) {
    // Places the first dash on the block's last byte, at offset 65535, so the line must be judged
    // with its remainder from the next block.
    std::string text = Text(kBlock - kHeader1.size() - 2 - 1);
    cases.push_back({"text line of " + dashes + " at a block's end",
                     kHeader1 + text + "\r\n" + dashes + "y\r\n" + kHeader2 + "b\r\n",
                     text + "\r\n" + dashes + "y\r\n", kHeader2 + "b\r\n"});
  }
  return cases;
}

TEST_F(QueueReadingTest, TopEntryAndRestHoldAcrossBlockBoundaries) {
  for (const SplitCase& c : SplitCases()) {
    SCOPED_TRACE(c.what + " (" + std::to_string(c.queue.size()) + " bytes, starting " +
                 ::testing::PrintToString(c.queue.substr(0, 40)) + ")");
    tree.Write("C:\\Prog\\q.txt", c.queue);
    EXPECT_EQ(File::ReadTopEntry("q.txt"), c.top);
    File::DeleteTopEntry("q.txt");
    EXPECT_EQ(Queue(), c.rest);
    // A queue without further entries stays as an empty file.
    EXPECT_TRUE(tree.Exists("C:\\Prog\\q.txt"));
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(QueueReadingTest, AnUnfinishedLastLineWaitsWhileTheQueueIsOpenElsewhere) {
  struct Case {
    std::string queue;
    std::string topWhileOpen;
    std::string topWhenClosed;
  };
  // With "a" and then "part" without a line end, a read gives just "a" while a writer has the file
  // open, and both lines once it is closed. In the last case the unfinished line belongs to the
  // second entry, so the top is the same either way.
  const Case cases[] = {
      {kHeader1 + "part", "", "part\r\n"},
      {kHeader1 + "a\r\npart", "a\r\n", "a\r\npart\r\n"},
      {kHeader1 + Text(kBlock) + "\r\npart", Text(kBlock) + "\r\n", Text(kBlock) + "\r\npart\r\n"},
      {kHeader1 + "a\r\n" + Text(kBlock + 5), "a\r\n", "a\r\n" + Text(kBlock + 5) + "\r\n"},
      {kHeader1 + "a\r\n" + kHeader2 + "par", "a\r\n", "a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.queue.substr(0, 40)) + " of " + std::to_string(c.queue.size()) +
                 " bytes");
    tree.Write("C:\\Prog\\q.txt", c.queue);
    {
      // Writes nothing; having the file open is what counts, and the end of the block closes it
      // before the second read.
      std::ofstream writer(tree.Host("C:\\Prog\\q.txt"), std::ios::app);
      EXPECT_EQ(File::ReadTopEntry("q.txt"), c.topWhileOpen);
    }
    EXPECT_EQ(File::ReadTopEntry("q.txt"), c.topWhenClosed);
  }
}

// Bytes this thread has read from files so far.
std::optional<long long> BytesRead() { return ProcFigure("/proc/thread-self/io", "rchar:"); }

TEST_F(QueueReadingTest, ReadingTheTopEntryStopsWhereItEnds) {
  // The rest is 16 MiB against an allowance of 1 MiB, so a reader that ran on to the end of the
  // queue would fail.
  constexpr size_t kRestSize = 16 << 20;
  constexpr long long kReadAhead = 1 << 20;  // what a reader may take in beyond the top entry
  std::string rest;
  while (rest.size() < kRestSize) rest += kHeader2 + NumberedLines(1, 50, "\r\n");
  const std::string tops[] = {"abc\r\n", NumberedLines(1, 10000, "\r\n"), Text(3 * kBlock) + "\r\n"};
  for (const std::string& top : tops) {
    SCOPED_TRACE("top entry of " + std::to_string(top.size()) + " bytes");
    tree.Write("C:\\Prog\\q.txt", kHeader1 + top + rest);
    std::optional<long long> before = BytesRead();
    ASSERT_TRUE(before) << "this host does not count the bytes a thread reads";
    EXPECT_EQ(File::ReadTopEntry("q.txt"), top);
    long long read = *BytesRead() - *before;
    EXPECT_LE(read, static_cast<long long>(kHeader1.size() + top.size()) + kReadAhead);
  }
}

// Starts this process's peak memory afresh; false where the host cannot.
bool ResetPeakMemory() {
  // On Linux, writing 5 here sets the peak resident size (VmHWM) back to the current one.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // The stream buffers the write, so without the flush a refusal would not show in good().
  clear.flush();
  return clear.good();
}

TEST_F(QueueReadingTest, DeletionHoldsABufferNotTheQueue) {
  // 48 MiB of queue against a bound of 16 MiB, given in kB: a deletion that held the whole queue
  // in memory would exceed it.
  constexpr size_t kQueueSize = 48 << 20;
  constexpr long long kBufferBoundKb = 16 << 10;
  std::string rest;
  for (int entry = 0; rest.size() < kQueueSize; ++entry)
    rest += kHeader2 + NumberedLines(entry, entry + 40, "\r\n");
  tree.Write("C:\\Prog\\q.txt", kHeader1 + "abc\r\n" + rest);
  const size_t restSize = rest.size();
  // clear() may keep the buffer; swapping with a temporary frees it, so the test's own copy does
  // not raise the starting figure and hide growth.
  std::string().swap(rest);
  if (!ResetPeakMemory()) GTEST_SKIP() << "this host cannot start the peak memory afresh";
  std::optional<long long> before = ProcFigure("/proc/self/status", "VmHWM:");
  ASSERT_TRUE(before);
  File::DeleteTopEntry("q.txt");
  long long grown = *ProcFigure("/proc/self/status", "VmHWM:") - *before;
  EXPECT_LE(grown, kBufferBoundKb) << "kB of peak memory for a queue of " << restSize << " bytes";
  EXPECT_EQ(fs::file_size(tree.Host("C:\\Prog\\q.txt")), restSize);
  EXPECT_EQ(File::ReadTopEntry("q.txt"), NumberedLines(0, 40, "\r\n"));
}

}  // namespace
