// Many zeldb processes at once on one databank, each with keys and lists of its own:
// every write a process was told is done must stand in the file when all have ended,
// each line whole and once, with no swap or temporary file left behind. The same for
// programs registering and unregistering in one STATUS databank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/databank_lines.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildSpec;
using Entries = std::map<std::string, std::string>;

const char kShared[] = "C:\\Shared";
const char kDatabank[] = "C:\\Shared\\db";
const char kStatus[] = "C:\\Shared\\STATUS";

// One process's script and the state of its own keys and lists after the last line.
struct Plan {
  std::string script;
  Entries expected;
};

// Writes a plan of mixed operations on keys and lists that only this process uses.
// Values grow and shrink at random, so appends, inscribing and rewrites all occur.
class PlanWriter {
 public:
  PlanWriter(int process, unsigned seed) : process_(process), random_(seed) {}

  Plan Write(int operations) {
    for (int step = 0; step < operations; ++step) Step(step);
    Plan plan{script_, keys_};
    for (const auto& [name, values] : lists_) {
      for (size_t n = 0; n < values.size(); ++n) plan.expected[name + std::to_string(n + 1)] = values[n];
    }
    return plan;
  }

 private:
  static constexpr int kKeys = 6;
  static constexpr int kLists = 3;

  std::string Key() { return "proc" + std::to_string(process_) + " key" + std::to_string(random_() % kKeys); }
  // No list name is contained in another key: removing all of one list drops nothing else.
  std::string List() {
    return std::string("Lst") + static_cast<char>('a' + process_) +
           static_cast<char>('a' + random_() % kLists) + ".";
  }
  std::string Value(int step) {
    std::string value = "p" + std::to_string(process_) + "s" + std::to_string(step) + "-";
    const size_t length = value.size() + random_() % 48;
    while (value.size() < length) value += static_cast<char>('a' + value.size() % 26);
    return value;
  }
  void Line(const std::string& operation, const std::vector<std::string>& args) {
    script_ += operation;
    for (const std::string& arg : args) script_ += " \"" + arg + "\"";
    script_ += "\n";
  }

  void Step(int step) {
    const unsigned pick = random_() % 100;
    if (pick < 45) {
      std::string key = Key();
      std::string value = Value(step);
      Line("Set", {kDatabank, key, value});
      keys_[key] = value;
    } else if (pick < 55) {
      std::string key = Key();
      Line("RemoveEntry", {kDatabank, key});
      keys_.erase(key);
    } else if (pick < 92) {
      std::string list = List();
      std::string value = Value(step);
      Line("AppendSerial", {kDatabank, list, value});
      lists_[list].push_back(value);
    } else {
      std::string list = List();
      Line("RemoveAllSerials", {kDatabank, list});
      lists_[list].clear();
    }
  }

  int process_;
  std::mt19937 random_;
  std::string script_;
  Entries keys_;
  std::map<std::string, std::vector<std::string>> lists_;
};

// Puts the temporary folder in memory when the machine has one, for the life of the
// object: every rewrite syncs its file, and on a disk that alone makes a round last
// ten times longer without changing how the writers interleave.
class ScratchInMemory {
 public:
  ScratchInMemory() {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
  }
  ~ScratchInMemory() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

// A drive C: with a shared folder and a temporary folder, and zeldb processes on it.
class SharedDrive {
 public:
  SharedDrive() {
    tree_.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Shared\\STATUS\r\n");
    fs::create_directories(tree_.Host("C:\\Temp"));
    fs::create_directories(tree_.Host(kShared));
  }

  // Runs one zeldb -f per script, all at once, and waits for every one.
  void RunAll(const std::vector<std::string>& scripts) {
    std::vector<pid_t> children;
    for (size_t i = 0; i < scripts.size(); ++i) {
      std::string scriptPath = tree_.root() + "/script" + std::to_string(i);
      std::ofstream(scriptPath) << scripts[i];
      ChildSpec spec;
      spec.argv = {testing_support::ZeldbPath(), "-f", scriptPath};
      spec.env = tree_.host().vars;
      spec.stderrPath = tree_.root() + "/stderr" + std::to_string(i);
      children.push_back(testing_support::StartChild(spec));
    }
    for (size_t i = 0; i < children.size(); ++i) {
      std::ifstream err(tree_.root() + "/stderr" + std::to_string(i));
      std::string firstError;
      std::getline(err, firstError);
      EXPECT_EQ(testing_support::WaitChild(children[i]), 0) << "process " << i << ": " << firstError;
    }
  }

  // The databank's lines as keys and values, trailing blanks of inscribed values
  // dropped; a line without "=", a duplicated key or a last line without its line
  // end fails the test.
  Entries ReadEntries(const std::string& databank) {
    const std::string content = tree_.Read(databank);
    Entries found;
    for (const std::string& line : testing_support::DatabankLines(content)) {
      size_t equals = line.find('=');
      if (equals == std::string::npos) {
        ADD_FAILURE() << "split or foreign line: [" << line << "]";
        continue;
      }
      std::string value = line.substr(equals + 1);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      std::string key = line.substr(0, equals);
      EXPECT_TRUE(found.emplace(key, value).second) << "duplicated key: " << key;
    }
    return found;
  }

  // Every difference between the databank and the expected entries, one a line.
  static std::string Differences(const Entries& found, const Entries& expected) {
    std::string report;
    for (const auto& [key, value] : expected) {
      auto at = found.find(key);
      if (at == found.end()) {
        report += "lost: " + key + "=" + value + "\n";
      } else if (at->second != value) {
        report += "wrong: " + key + "=" + at->second + ", wanted " + value + "\n";
      }
    }
    for (const auto& [key, value] : found) {
      if (!expected.contains(key)) report += "unwanted: " + key + "=" + value + "\n";
    }
    return report;
  }

  // Nothing but the named files in the shared folder, and the temporary folder empty.
  void ExpectOnly(const std::vector<std::string>& names) {
    for (const auto& entry : fs::directory_iterator(tree_.Host(kShared))) {
      std::string name = entry.path().filename().string();
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "left behind: " << name;
    }
    for (const auto& entry : fs::directory_iterator(tree_.Host("C:\\Temp"))) {
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }

  ScratchInMemory scratch_;  // before the tree, which it places
  testing_support::TempTree tree_;
};

constexpr int kProcesses = 8;
constexpr int kOperations = 2000;
constexpr int kRounds = 10;

TEST(ConcurrentPrograms, MixedWritersOfOneDatabankLoseNoAcknowledgedWrite) {
  for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SharedDrive drive;
    std::vector<std::string> scripts;
    Entries expected;
    for (int process = 0; process < kProcesses; ++process) {
      Plan plan =
          PlanWriter(process, static_cast<unsigned>(round * kProcesses + process + 1)).Write(kOperations);
      scripts.push_back(plan.script);
      expected.insert(plan.expected.begin(), plan.expected.end());
    }
    drive.RunAll(scripts);
    EXPECT_EQ(SharedDrive::Differences(drive.ReadEntries(kDatabank), expected), "");
    drive.ExpectOnly({"db"});
  }
}

constexpr int kApplications = 20;
constexpr int kRegistrations = 100;

TEST(ConcurrentPrograms, ProgramsRegisteringAtOnceLeaveEachNameInItsLastState) {
  SharedDrive drive;
  std::vector<std::string> scripts;
  for (int app = 0; app < kApplications; ++app) {
    const std::string name = "App" + std::to_string(app);
    std::string script;
    // Odd applications end registered, even ones unregistered.
    for (int step = 0; step < 2 * kRegistrations + app % 2; ++step) {
      script += (step % 2 == 0 ? "RegisterApplication \"" : "UnregisterApplication \"") + name + "\"\n";
    }
    scripts.push_back(script);
  }
  drive.RunAll(scripts);
  Entries found = drive.ReadEntries(kStatus);
  EXPECT_EQ(found.size(), 4u * kApplications);
  for (int app = 0; app < kApplications; ++app) {
    const std::string name = "App" + std::to_string(app);
    SCOPED_TRACE(name);
    EXPECT_EQ(found[name + " running"], app % 2 == 1 ? "Yes" : "No");
    EXPECT_EQ(found[name + " path"], "C:\\Prog\\zeldb.EXE");
    EXPECT_EQ(found[name + " last login date"].size(), 10u);
    EXPECT_EQ(found[name + " last login time"].size(), 8u);
  }
  drive.ExpectOnly({"STATUS"});
}

}  // namespace
