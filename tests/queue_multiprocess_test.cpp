// Three zeldb processes write entries to one interface file while a fourth reads and
// deletes its top entries until it has taken them all: every entry must arrive once,
// whole, and each writer's entries in the order it wrote them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWriters = 3;
constexpr int kEntriesPerWriter = 300;
const char kQueue[] = "C:\\Shared\\queue.txt";

// Entries of varied length, so that they end at every offset of the file's blocks.
std::string EntryText(int writer, int index) {
  std::string text = "writer " + std::to_string(writer) + " entry " + std::to_string(index) + " ";
  const size_t length = 40 + static_cast<size_t>(index * 37 + writer * 11) % 160;
  while (text.size() < length) text += static_cast<char>('a' + text.size() % 26);
  return text;
}

// A zeldb process reading operations from a pipe of ours; its output comes back
// through another pipe when we ask for it, else it goes nowhere.
class Zeldb {
 public:
  Zeldb(const std::map<std::string, std::string>& env, bool withOutput) {
    int in[2];
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (withOutput && ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (withOutput) {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = testing_support::ZeldbPath();
    std::string dash = "-";
    char* argv[] = {program.data(), dash.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (withOutput) ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Zeldb() {
    CloseInput();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) Wait();
  }

  bool started() const { return pid_ > 0; }

  bool Send(const std::string& line) {
    std::string bytes = line + "\n";
    size_t done = 0;
    while (in_ >= 0 && done < bytes.size()) {
      ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return done == bytes.size();
  }

  // The next line of output without its "\n"; false when the process ended or
  // nothing came in time.
  bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      char block[4096];
      ssize_t n = ::read(out_, block, sizeof block);
      if (n <= 0) return false;
      buffer_.append(block, static_cast<size_t>(n));
    }
  }

  void CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // The exit status, or -1 when the process did not exit normally.
  int Wait() {
    int status = 0;
    pid_t pid = pid_;
    pid_ = -1;
    if (pid <= 0 || ::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

// The text lines of one ReadTopEntry answer: its lines up to the empty line that ends
// the answer, each without its CR.
bool ReadAnswer(Zeldb& reader, std::vector<std::string>& lines,
                std::chrono::steady_clock::time_point deadline) {
  lines.clear();
  for (std::string line;;) {
    if (!reader.ReadLine(line, deadline)) return false;
    if (line.empty()) return true;
    if (line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
}

TEST(QueueMultiProcess, EveryEntryArrivesOnceWholeAndInItsWritersOrder) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that died shows as a failed write
  testing_support::TempTree tree;
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  fs::create_directories(tree.Host("C:\\Temp"));
  fs::create_directories(tree.Host("C:\\Shared"));
  const auto& env = tree.host().vars;

  std::vector<std::unique_ptr<Zeldb>> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(std::make_unique<Zeldb>(env, false));
    ASSERT_TRUE(writers.back()->started());
  }
  Zeldb reader(env, true);
  ASSERT_TRUE(reader.started());

  // Each round hands every writer its next entry and lets the reader take one, so
  // writes and deletions overlap from first to last.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::vector<int> sent(kWriters, 0);
  std::vector<int> expected(kWriters, 0);
  int received = 0;
  while (received < kWriters * kEntriesPerWriter && !::testing::Test::HasFailure()) {
    for (int writer = 0; writer < kWriters; ++writer) {
      if (sent[writer] == kEntriesPerWriter) continue;
      const std::string text = EntryText(writer, sent[writer]++);
      ASSERT_TRUE(writers[writer]->Send("WriteEntry " + Quoted(kQueue) + " " + Quoted(text)));
      if (sent[writer] == kEntriesPerWriter) writers[writer]->CloseInput();
    }
    ASSERT_TRUE(reader.Send("ReadTopEntry " + Quoted(kQueue)));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadAnswer(reader, lines, deadline)) << "no answer after " << received << " entries";
    if (lines.empty()) continue;
    ASSERT_TRUE(reader.Send("DeleteTopEntry " + Quoted(kQueue)));
    ASSERT_EQ(lines.size(), 1u) << "entry not whole: " << ::testing::PrintToString(lines);
    int writer = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "writer %d entry %d ", &writer, &index), 2) << lines[0];
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << lines[0];
    ASSERT_EQ(index, expected[writer]) << "writer " << writer << ": lost, repeated or out of order";
    EXPECT_EQ(lines[0], EntryText(writer, index));
    ++expected[writer];
    ++received;
  }

  reader.CloseInput();
  EXPECT_EQ(reader.Wait(), 0);
  for (auto& writer : writers) EXPECT_EQ(writer->Wait(), 0);
  EXPECT_EQ(expected, std::vector<int>(kWriters, kEntriesPerWriter));
  EXPECT_TRUE(tree.Exists(kQueue));
  EXPECT_EQ(tree.Read(kQueue), "");
  std::set<std::string> left;
  for (const char* folder : {"C:\\Shared", "C:\\Temp"}) {
    for (const auto& entry : fs::directory_iterator(tree.Host(folder))) left.insert(entry.path().filename());
  }
  EXPECT_EQ(left, std::set<std::string>{"queue.txt"});
}

// A program of the suite that appends to the queue without any lock, by path, one
// write per entry (the old protocol), runs beside a zeldb that takes the top entries
// off: every entry it wrote arrives once.
TEST(QueueMultiProcess, EntriesOfALockFreeAppenderArriveOnceEach) {
  constexpr int kForeignEntries = 1000;
  ::signal(SIGPIPE, SIG_IGN);
  testing_support::TempTree tree;
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  fs::create_directories(tree.Host("C:\\Temp"));
  fs::create_directories(tree.Host("C:\\Shared"));
  const std::string queueHost = tree.Host(kQueue);
  tree.Write(kQueue, "");

  std::fflush(nullptr);
  pid_t appender = ::fork();
  if (appender == 0) {
    for (int i = 0; i < kForeignEntries; ++i) {
      const std::string entry =
          "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\nforeign " + std::to_string(i) + "\r\n";
      int fd = ::open(queueHost.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size())) ::_exit(1);
      ::close(fd);
      // Spread over the deletions, so that appends land at every step of them.
      ::usleep(1000);
    }
    ::_exit(0);
  }
  ASSERT_GT(appender, 0);

  Zeldb reader(tree.host().vars, true);
  ASSERT_TRUE(reader.started());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::map<int, int> arrived;
  bool appenderDone = false;
  int emptyAfterDone = 0;
  while (emptyAfterDone < 2 && std::chrono::steady_clock::now() < deadline) {
    if (!appenderDone) {
      int status = 0;
      if (::waitpid(appender, &status, WNOHANG) == appender) {
        appenderDone = true;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the appender failed";
      }
    }
    ASSERT_TRUE(reader.Send("ReadTopEntry " + Quoted(kQueue)));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadAnswer(reader, lines, deadline)) << "no answer after " << arrived.size() << " entries";
    if (lines.empty()) {
      if (appenderDone) ++emptyAfterDone;
      continue;
    }
    ASSERT_TRUE(reader.Send("DeleteTopEntry " + Quoted(kQueue)));
    ASSERT_EQ(lines.size(), 1u) << "entry not whole: " << ::testing::PrintToString(lines);
    int index = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "foreign %d", &index), 1) << lines[0];
    ++arrived[index];
  }
  if (!appenderDone) {
    ::kill(appender, SIGKILL);
    ::waitpid(appender, nullptr, 0);
  }
  reader.CloseInput();
  EXPECT_EQ(reader.Wait(), 0);
  int lost = 0;
  for (int i = 0; i < kForeignEntries; ++i) {
    auto found = arrived.find(i);
    if (found == arrived.end()) {
      ++lost;
    } else {
      EXPECT_EQ(found->second, 1) << "entry " << i << " arrived more than once";
    }
  }
  EXPECT_EQ(lost, 0) << "of " << kForeignEntries << " entries";
}

}  // namespace
