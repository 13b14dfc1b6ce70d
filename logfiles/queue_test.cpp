/*
 * Tests the queue from outside: entries are written, read from the top and deleted, and the queue
 * file, the temporary folder and the use log are compared with exact expected contents. A pinned
 * clock and pinned random numbers make headers and swap names predictable. The tests of waiting
 * hold the queue's lock themselves, run the operation in a second thread and use a host that
 * counts pauses to learn when that thread is blocked. The last test plants swap names of several
 * kinds and checks which of them a deletion clears away.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "logfiles/file.h"
#include "logfiles/random.h"
#include "logfiles/test_fixture.h"
#include "platform/locked_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::August15;

// The random number that gives a swap name the random part A3F.
constexpr double kA3F = 0xA3F / 4095.0;

// Builds what WriteEntry appends at the clock's plain August15() time; a time with a fraction
// would give a longer header.
std::string Entry(const std::string& text) {
  return "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\n" + text + "\r\n";
}

std::set<std::string> NamesIn(const std::string& hostFolder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(hostFolder)) names.insert(entry.path().filename());
  return names;
}

// The test's host, which also tells when someone pauses between two tries of a wait.
class WaitWatchingHost : public testing_support::FakeHost {
 public:
  // Starts as a copy of base and takes its place as the process's host. The base must outlive this
  // object, because the destructor hands the host back to it, and threads that use the host must
  // be joined before then.
  explicit WaitWatchingHost(const testing_support::FakeHost& base) : FakeHost(base), previous_(&base) {
    platform::SetHost(this);
  }
  ~WaitWatchingHost() override { platform::SetHost(previous_); }

  void SleepMilliseconds(int ms) const override {
    // Counted before the sleep, so the test learns of the waiter as soon as its pause begins. The
    // count is atomic because the waiting thread raises it while the test's thread reads it.
    ++pauses_;
    Host::SleepMilliseconds(ms);
  }
  // Waits until someone paused in a wait; false after a few seconds without.
  bool AwaitWaiter() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pauses_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pauses_ > 0;
  }

 private:
  const platform::Host* previous_;
  mutable std::atomic<int> pauses_{0};
};

class QueueTest : public testing_support::FileTest {
 protected:
  QueueTest() { StartAccess(); }

  std::string Queue() const { return tree.Read("C:\\Prog\\q.txt"); }
  std::set<std::string> TempFiles() const { return NamesIn(tree.Host("C:\\Temp")); }
  void ClearTemp() const {
    fs::remove_all(tree.Host("C:\\Temp"));
    fs::create_directories(tree.Host("C:\\Temp"));
  }
  // Swap files of attempts 1 to count whose random part is 0, each holding a queue
  // that another program moved aside, so none of them is a dead deletion's leftover.
  void TakeSwapNames(const std::string& fileName, int count) const {
    // Attempts are written in hex, so attempt 10 takes the name with "A" and attempt 100 the one
    // with "64".
    for (int attempt = 1; attempt <= count; ++attempt) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%X", attempt);
      tree.Write("C:\\Temp\\DVQ." + fileName + "." + hex + ".0.TMP", Entry("moved"));
    }
  }
};

TEST_F(QueueTest, WriteEntryAppendsHeaderAndTextAndLogsThem) {
  // Use log lines are written only while useLogOn is set, which this call does.
  File::ClearUseLog(false);
  tree.host().clock = August15(250'000'000);
  File::WriteEntry("q.txt", "a");
  tree.host().clock = August15();
  // Reaches the same file as "q.txt", while the use log keeps the spelling the caller gave.
  File::WriteEntry("Q.TXT", "two\r\nlines");
  EXPECT_EQ(Queue(),
            "--- Entry by DVQ Default on 08-15-2004 17:03:15.25\r\na\r\n"
            "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\ntwo\r\nlines\r\n");
  EXPECT_EQ(UseLog(),
            "08-15-2004 17:03:15.25| Wrote down (C:\\Prog\\q.txt, 1):\r\n"
            " --- Entry by DVQ Default on 08-15-2004 17:03:15.25| a\r\n"
            "08-15-2004 17:03:15| Wrote down (C:\\Prog\\Q.TXT, 1):\r\n"
            " --- Entry by DVQ Default on 08-15-2004 17:03:15| two\r\nlines\r\n");
}

TEST_F(QueueTest, BlankTextsAndNamesWriteNothing) {
  File::ClearUseLog(false);
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {{"q.txt", ""}, {"q.txt", "   "}, {"", "a"}, {"   ", "a"}};
  for (const Case& c : cases) {
    File::WriteEntry(c.name, c.text);
    // The folder would also hold the use log, so its being empty shows that nothing was logged
    // either.
    EXPECT_TRUE(fs::is_empty(tree.Host("C:\\Prog"))) << "name [" << c.name << "] text [" << c.text << "]";
  }
  EXPECT_EQ(File::ReadTopEntry("  "), "");
}

TEST_F(QueueTest, TopEntryReachesUpToTheSecondHeader) {
  struct Case {
    const char* queue;
    const char* top;
    const char* rest;
  };
  // A line that begins with "---" counts as a header, even "---b", and lines before the first
  // header belong to the top entry: x, header, a, header, c gives x and a. Bare line feeds come
  // back as CR LF, and a missing last line end is added.
  const Case cases[] = {
      {"--- 1\r\na\r\nb\r\n--- 2\r\nc\r\n--- 3\r\nd\r\n", "a\r\nb\r\n", "--- 2\r\nc\r\n--- 3\r\nd\r\n"},
      {"x\r\n--- 1\r\na\r\n--- 2\r\nc\r\n", "x\r\na\r\n", "--- 2\r\nc\r\n"},
      {"--- 1\r\na\r\n---b\r\nc\r\n", "a\r\n", "---b\r\nc\r\n"},
      {"--- 1\r\n\r\n--- 2\r\nc\r\n", "\r\n", "--- 2\r\nc\r\n"},
      {"just text\r\nmore\r\n", "just text\r\nmore\r\n", ""},
      {"--- 1\r\n", "", ""},
      {"--- 1\na\n--- 2\nc", "a\r\n", "--- 2\r\nc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("queue: " + ::testing::PrintToString(std::string(c.queue)));
    tree.Write("C:\\Prog\\q.txt", c.queue);
    EXPECT_EQ(File::ReadTopEntry("q.txt"), c.top);
    File::DeleteTopEntry("q.txt");
    EXPECT_EQ(Queue(), c.rest);
    // ReplaceQueue builds the new queue beside the old one as ".q.txt.new"; that name must be gone
    // as well.
    EXPECT_EQ(NamesIn(tree.Host("C:\\Prog")), std::set<std::string>{"q.txt"});
    EXPECT_EQ(TempFiles(), std::set<std::string>{});
  }
}

TEST_F(QueueTest, EntriesComeBackInTheOrderWritten) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> tops;
  };
  // In the last case the text itself contains "---b". It is written as one entry but comes back as
  // two, "a" and then "c", with "---b" taken for the second one's header.
  const Case cases[] = {
      {{"a", "b"}, {"a\r\n", "b\r\n"}},
      {{"one\r\ntwo"}, {"one\r\ntwo\r\n"}},
      {{"a\r\n---b\r\nc"}, {"a\r\n", "c\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("texts: " + ::testing::PrintToString(c.texts));
    // The previous case leaves an empty queue, and without this the first WriteEntry would append
    // to that instead of creating the file.
    fs::remove(tree.Host("C:\\Prog\\q.txt"));
    for (const std::string& text : c.texts) File::WriteEntry("q.txt", text);
    for (const std::string& top : c.tops) {
      EXPECT_EQ(File::ReadTopEntry("q.txt"), top);
      File::DeleteTopEntry("q.txt");
    }
    EXPECT_TRUE(tree.Exists("C:\\Prog\\q.txt"));
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(File::ReadTopEntry("q.txt"), "");
  }
}

TEST_F(QueueTest, ReadAndDeleteLogWhatTheyDid) {
  File::WriteEntry("q.txt", "a");
  File::WriteEntry("q.txt", "b");
  // Both deletions are expected to use the name 1.A3F, which works because the first releases its
  // swap name before the second looks for one.
  File::detail::PinRandom({kA3F});
  // Called after the two writes, so that their lines are not in the log compared below.
  File::ClearUseLog(false);
  EXPECT_EQ(File::ReadTopEntry("q.txt"), "a\r\n");
  File::DeleteTopEntry("q.txt");
  File::DeleteTopEntry("q.txt");
  // The queue is empty by now, so neither this read nor the deletion after it may add a log line.
  EXPECT_EQ(File::ReadTopEntry("q.txt"), "");
  File::DeleteTopEntry("q.txt");
  // The number after the queue's path is the channel of the swap claim, and the one at the end is
  // the channel taken for the rebuilt queue.
  const std::string deleted =
      "Deleted top entry from C:\\Prog\\q.txt, 1, swap C:\\Temp\\DVQ.q.txt.1.A3F.TMP, 2";
  EXPECT_EQ(UseLog(),
            UseLogLine("Read (C:\\Prog\\q.txt, 1): [a\r\n]") + UseLogLine(deleted) + UseLogLine(deleted));
  EXPECT_EQ(TempFiles(), std::set<std::string>{});
}

TEST_F(QueueTest, DeletingFromAMissingOrEmptyQueueDoesNothing) {
  File::ClearUseLog(false);
  File::DeleteTopEntry("q.txt");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\q.txt"));
  tree.Write("C:\\Prog\\q.txt", "");
  File::DeleteTopEntry("q.txt");
  EXPECT_EQ(NamesIn(tree.Host("C:\\Prog")), std::set<std::string>{"q.txt"});
  EXPECT_EQ(TempFiles(), std::set<std::string>{});
}

TEST_F(QueueTest, SwapNamesCountAttemptsAndRandomPartsInHex) {
  tree.Write("C:\\Prog\\queue.txt", Entry("a"));
  struct Case {
    const char* path;
    std::vector<double> randoms;
    std::vector<std::string> taken;  // files in C:\Temp
    int takenWithZero;               // and the names of attempts 1 to this with random part 0
    const char* swap;
  };
  // The random part is the number times 4095, rounded to the nearest: 4094.6 gives FFF and 0.4
  // gives 0. A taken name, compared without regard to case, moves on to the next attempt and the
  // next random number, so A3F taken at attempt 1 leads to "2.0". After nine taken names the
  // attempt reads "A", and after a hundred the result is empty. An existing queue lends the name
  // its spelling on disk.
  const Case cases[] = {
      {"C:\\Prog\\queue.txt", {kA3F}, {}, 0, "C:\\Temp\\DVQ.queue.txt.1.A3F.TMP"},
      {"C:\\Prog\\QUEUE.TXT", {kA3F}, {}, 0, "C:\\Temp\\DVQ.queue.txt.1.A3F.TMP"},
      {"C:\\Prog\\gone.txt", {kA3F}, {}, 0, "C:\\Temp\\DVQ.gone.txt.1.A3F.TMP"},
      {"C:\\Prog\\queue.txt", {kA3F, 0.0}, {"DVQ.queue.txt.1.A3F.TMP"}, 0, "C:\\Temp\\DVQ.queue.txt.2.0.TMP"},
      {"C:\\Prog\\queue.txt", {kA3F, 0.0}, {"dvq.QUEUE.txt.1.a3f.tmp"}, 0, "C:\\Temp\\DVQ.queue.txt.2.0.TMP"},
      {"C:\\Prog\\queue.txt", {0.0}, {}, 9, "C:\\Temp\\DVQ.queue.txt.A.0.TMP"},
      {"C:\\Prog\\queue.txt", {4094.6 / 4095.0}, {}, 0, "C:\\Temp\\DVQ.queue.txt.1.FFF.TMP"},
      {"C:\\Prog\\queue.txt", {0.4 / 4095.0}, {}, 0, "C:\\Temp\\DVQ.queue.txt.1.0.TMP"},
      {"C:\\Prog\\queue.txt", {0.0}, {}, 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path << ", taken " << ::testing::PrintToString(c.taken) << " and "
                                      << c.takenWithZero << " with random part 0");
    ClearTemp();
    for (const std::string& name : c.taken) tree.Write("C:\\Temp\\" + name, "");
    TakeSwapNames("queue.txt", c.takenWithZero);
    File::detail::PinRandom(c.randoms);
    std::string swap = File::AllocateInterfaceSwap(c.path);
    EXPECT_EQ(swap, c.swap);
    EXPECT_EQ(TempFiles().size(), c.taken.size() + c.takenWithZero) << "allocation created a file";
  }
}

TEST_F(QueueTest, DeletionWithoutASwapNameLeavesTheQueueAlone) {
  struct Case {
    const char* why;
    const char* tempDir;
    int taken;
  };
  const Case cases[] = {
      {"every candidate taken", "C:\\Temp", 100},
      {"temporary folder missing", "C:\\NoSuch", 0},
      {"temporary folder on an unmapped drive", "Q:\\Temp", 0},
  };
  const std::string queue = Entry("a") + Entry("b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ResetModules();
    ClearTemp();
    TakeSwapNames("q.txt", c.taken);
    // The temporary path comes from this file, so it must be written before
    // InitInterfaceFileAccess runs.
    tree.Write("C:\\FileLoc", std::string("Temporary path=") + c.tempDir + "\r\n");
    tree.Write("C:\\Prog\\q.txt", queue);
    File::InitInterfaceFileAccess();
    File::ClearUseLog(false);
    // With the random part fixed at 0, the candidates are exactly the names TakeSwapNames has
    // filled.
    File::detail::PinRandom({0.0});
    // Without a claim the deletion returns before it locks or rewrites the queue.
    File::DeleteTopEntry("q.txt");
    EXPECT_EQ(Queue(), queue);
    EXPECT_EQ(NamesIn(tree.Host("C:\\Prog")), std::set<std::string>{"q.txt"});
    EXPECT_EQ(TempFiles().size(), static_cast<size_t>(c.taken));
  }
}

TEST_F(QueueTest, SwapNamesFollowTheClockSeed) {
  // A deletion seeds the random numbers with the seconds since midnight. 17:03:15.25 gives
  // 61395.25 and half past the second gives 61395.5, which stay distinct as floats.
  auto swapOfDeletionAt = [&](int64_t nanos) {
    tree.Write("C:\\Prog\\q.txt", Entry("a"));
    tree.host().clock = August15(nanos);
    File::ClearUseLog(false);
    File::DeleteTopEntry("q.txt");
    std::string log = UseLog();
    size_t start = log.find(", swap ");
    size_t end = log.find(',', start + 1);
    // The name starts 7 characters on, after ", swap ", and ends before the next comma. If no
    // deletion was logged, the whole log is returned so that the failed check shows it.
    return start == std::string::npos ? log : log.substr(start + 7, end - start - 7);
  };
  const std::string first = swapOfDeletionAt(250'000'000);
  EXPECT_EQ(first.rfind("C:\\Temp\\DVQ.q.txt.1.", 0), 0u) << first;
  EXPECT_EQ(swapOfDeletionAt(250'000'000), first);
  EXPECT_NE(swapOfDeletionAt(500'000'000), first);
}

// Another of our processes holding the queue keeps the deletion waiting, with its swap
// name taken and the queue whole.
TEST_F(QueueTest, DeletionHoldsItsSwapNameWhileItWaitsForTheQueue) {
  File::WriteEntry("q.txt", "a");
  File::WriteEntry("q.txt", "b");
  File::detail::PinRandom({kA3F});
  // The lock belongs to this open handle, so it keeps out a thread of the same process just as it
  // would another program.
  platform::File holder = platform::OpenLockedHost(tree.Host("C:\\Prog\\q.txt"), platform::OpenMode::kRead);
  ASSERT_TRUE(holder.ok());
  // Installed before the thread starts, so that its first pause is counted.
  WaitWatchingHost watch(tree.host());
  std::thread deleter([] { File::DeleteTopEntry("q.txt"); });
  EXPECT_TRUE(watch.AwaitWaiter());
  // The swap name is claimed before the queue's lock is requested, so it already exists while the
  // deleter waits.
  EXPECT_EQ(TempFiles(), std::set<std::string>{"DVQ.q.txt.1.A3F.TMP"});
  EXPECT_EQ(Queue(), Entry("a") + Entry("b"));
  holder.Close();
  deleter.join();
  EXPECT_EQ(Queue(), Entry("b"));
  EXPECT_EQ(TempFiles(), std::set<std::string>{});
}

// A writer that waited on the old queue while a deletion put the rest in its place
// appends to the new queue, not to the file that is gone.
TEST_F(QueueTest, WriterThatWaitedForADeletionAppendsToTheNewQueue) {
  File::WriteEntry("q.txt", "a");
  File::WriteEntry("q.txt", "b");
  const std::string host = tree.Host("C:\\Prog\\q.txt");
  platform::File holder = platform::OpenLockedHost(host, platform::OpenMode::kRead);
  ASSERT_TRUE(holder.ok());
  WaitWatchingHost watch(tree.host());
  std::thread writer([] { File::WriteEntry("q.txt", "c"); });
  EXPECT_TRUE(watch.AwaitWaiter());
  // Stands in for a deletion of "a": the path gets new content while the writer still waits for
  // the lock on the old file. The writer must then find the new queue under the path, or "c" would
  // be lost with the old one.
  ASSERT_TRUE(platform::ReplaceContent(holder, Entry("b")));
  holder.Close();
  writer.join();
  EXPECT_EQ(Queue(), Entry("b") + Entry("c"));
}

// Swap names that killed deletions of the queue left behind go at the next deletion;
// a live deletion's name (held locked), a moved queue of another program (never
// empty), and anything that is not a regular file of this user stay.
TEST_F(QueueTest, DeletionRemovesOnlyTheSwapNamesOfDeadDeletions) {
  const std::string temp = tree.Host("C:\\Temp");
  // An empty file that nobody holds locked is what a killed deletion leaves behind.
  auto empty = [&](const std::string& name) { tree.Write("C:\\Temp\\" + name, ""); };
  // Declared outside the cases so that the lock taken while planting is still held when
  // DeleteTopEntry runs.
  platform::File live;
  struct Case {
    std::string name;
    std::function<void(const std::string&)> plant;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"DVQ.q.txt.1.1.TMP", empty, true},
      {"dvq.Q.TXT.2.5.TMP", empty, true},
      {"DVQ.q.txt.3.2.TMP",
       [&](const std::string& name) {
         empty(name);
         live = platform::File::OpenHost(temp + "/" + name, platform::OpenMode::kRead, false);
         live.TryLockExclusive();
       },
       false},
      {"DVQ.q.txt.4.3.TMP", [&](const std::string& name) { tree.Write("C:\\Temp\\" + name, Entry("moved")); },
       false},
      {"DVQ.q.txt.5.4.TMP", [&](const std::string& name) { fs::create_directory(temp + "/" + name); }, false},
      {"DVQ.q.txt.6.6.TMP",
       [&](const std::string& name) { fs::create_symlink(temp + "/target", temp + "/" + name); }, false},
      {"DVQ.other.txt.1.1.TMP", empty, false},
      {"DVQ.q.txt.7.7.TMP",
       [&](const std::string& name) {
         empty(name);
         // Giving the file to another user takes root. For other users it remains their own, so
         // the case then expects it to be removed.
         if (::geteuid() == 0) ::chown((temp + "/" + name).c_str(), 65534, 65534);
       },
       ::geteuid() != 0},
  };
  // The link's target is itself an empty regular file of this user, so a check that followed the
  // link would take it for a dead claim.
  tree.Write("C:\\Temp\\target", "");
  for (const Case& c : cases) c.plant(c.name);
  tree.Write("C:\\Prog\\q.txt", Entry("a") + Entry("b"));
  // Keeps the deletion's own swap name, 1.A3F, apart from the planted ones.
  File::detail::PinRandom({kA3F});
  File::DeleteTopEntry("q.txt");
  EXPECT_EQ(Queue(), Entry("b"));
  for (const Case& c : cases) {
    // Looks at the link itself and not at its target, so a removed link is noticed even though the
    // target still exists.
    EXPECT_EQ(fs::exists(fs::symlink_status(temp + "/" + c.name)), !c.removed) << c.name;
  }
}

}  // namespace
