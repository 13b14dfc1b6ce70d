// Several zeldb processes writing one databank at once: appends, inscribing and
// rewrites of disjoint keys must all survive, whole, with nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildSpec;

constexpr int kWriters = 4;
constexpr int kOperationsPerWriter = 200;
// Each key is set 200 / 8 = 25 times, so later values keep replacing earlier ones.
constexpr int kKeysPerWriter = 8;
// Rounds of the whole run: each is short, so several make overlaps likely.
constexpr int kRounds = 10;

// A value whose length changes from call to call, so that every way of writing occurs.
std::string ValueOfLength(size_t length, int writer, int step) {
  // Writer and step make each value unique, so a stale or foreign value shows in the comparison.
  // Filling starts at the prefix's own length: "w0s0-" has 5 characters and goes on with 'f'.
  std::string value = "w" + std::to_string(writer) + "s" + std::to_string(step) + "-";
  while (value.size() < length) value += static_cast<char>('a' + value.size() % 26);
  return value;
}

// Builds one script per writer, runs them all at once, then parses the databank and compares it
// with the last value of each key. No two writers share a key, so the expected result does not
// depend on how they interleave.
void RunRound(int round) {
  SCOPED_TRACE("round " + std::to_string(round));
  testing_support::TempTree tree;
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  fs::create_directories(tree.Host("C:\\Temp"));
  fs::create_directories(tree.Host("C:\\Shared"));
  std::map<std::string, std::string> lastValue;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // The seed differs for each round and writer, e.g. 2 * 4 + 3 + 1 = 12, and is fixed, so a
    // rerun repeats the scripts though not the timing.
    std::mt19937 random(static_cast<unsigned>(round * kWriters + writer + 1));
    std::string script;
    for (int step = 0; step < kOperationsPerWriter; ++step) {
      std::string key = "writer" + std::to_string(writer) + " key" + std::to_string(step % kKeysPerWriter);
      // Lengths run from 10 to 39; the longest prefix, as in "w3s199-", has 7 characters.
      std::string value = ValueOfLength(10 + random() % 30, writer, step);
      script += "Set \"C:\\Shared\\db\" \"" + key + "\" \"" + value + "\"\n";
      lastValue[key] = value;
    }
    std::string scriptPath = tree.root() + "/script" + std::to_string(writer);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the child starts.
    std::ofstream(scriptPath) << script;
    ChildSpec spec;
    spec.argv = {testing_support::ZeldbPath(), "-f", scriptPath};
    spec.env = tree.host().vars;
    spec.stderrPath = tree.root() + "/stderr" + std::to_string(writer);
    children.push_back(testing_support::StartChild(spec));
  }
  // Waiting begins only after every child was started; waiting inside the loop above would run the
  // writers one by one.
  for (pid_t child : children) EXPECT_EQ(testing_support::WaitChild(child), 0);

  std::string content = tree.Read("C:\\Shared\\db");
  std::map<std::string, std::string> found;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find("\r\n", start);
    // Must end the round: npos + 2 wraps to 1, and the loop would start over near the beginning.
    ASSERT_NE(end, std::string::npos) << "last line without its line end";
    std::string line = content.substr(start, end - start);
    size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << "split or foreign line: " << line;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // emplace keeps the first entry and reports false for a second line with the same key.
    EXPECT_TRUE(found.emplace(key, value).second) << "duplicated key: " << key;
    start = end + 2;
  }
  EXPECT_EQ(found, lastValue);
  for (const char* folder : {"C:\\Shared", "C:\\Temp"}) {
    for (const auto& entry : fs::directory_iterator(tree.Host(folder))) {
      EXPECT_EQ(entry.path().filename(), "db") << "left behind: " << entry.path();
    }
  }
}

TEST(DatabankMultiProcess, ConcurrentWritersOfDisjointKeysLoseNothing) {
  for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) RunRound(round);
}

}  // namespace
