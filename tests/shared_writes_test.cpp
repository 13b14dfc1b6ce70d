// zeldb and tarnwick processes writing the suite's shared databanks: values that end
// in "=" survive rewrites of other keys, keys holding "=" are refused, appenders in
// several processes never share a number, a temporary folder that cannot hold the swap
// does not lose a rewrite, and links never carry a write where it must not go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/databank_lines.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildSpec;

// Without TARNWICK_BUILD_DIR the path is relative to the current directory, so the test must then
// run from the folder that holds mainwindow.
std::string TarnwickPath() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return std::string(build ? build : ".") + "/mainwindow/tarnwick";
}

// Binary mode keeps each CR LF as it stands in the file. A file that cannot be opened yields an
// empty string, so a missing file and an empty one look alike here.
std::string ReadHost(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The status starts at -1, so an outcome that was never filled cannot pass for a successful exit.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class SharedWritesTest : public ::testing::Test {
 protected:
  SharedWritesTest() {
    // Children learn their temporary folder from this entry, and the folder is created right after
    // it. A test that needs a missing folder overwrites the entry.
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    fs::create_directories(tree.Host("C:\\Temp"));
  }

  // Returns while the child may still be running; each call needs a Finish with the same name. The
  // name picks the child's output and input files under the root, so children that run at the same
  // time need different names. With an empty input, stdinPath keeps its default.
  pid_t Start(const std::vector<std::string>& argv, const std::string& name, const std::string& input = {}) {
    ChildSpec spec;
    spec.argv = argv;
    spec.env = tree.host().vars;
    spec.stdoutPath = tree.root() + "/" + name + ".out";
    spec.stderrPath = tree.root() + "/" + name + ".err";
    if (!input.empty()) {
      spec.stdinPath = tree.root() + "/" + name + ".in";
      // The unnamed stream closes at the end of this statement, so the whole script is on disk
      // before the child starts.
      std::ofstream(spec.stdinPath, std::ios::binary) << input;
    }
    return testing_support::StartChild(spec);
  }

  // Waits before reading, because the output files are complete only once the child has ended.
  Outcome Finish(pid_t child, const std::string& name) {
    Outcome run;
    run.status = testing_support::WaitChild(child);
    run.out = ReadHost(tree.root() + "/" + name + ".out");
    run.err = ReadHost(tree.root() + "/" + name + ".err");
    return run;
  }

  Outcome Zeldb(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {testing_support::ZeldbPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Finish(Start(argv, "zeldb"), "zeldb");
  }

  // The whole script goes to one process through standard input, where Zeldb starts a new process
  // for each call.
  Outcome ZeldbScript(const std::string& script) {
    return Finish(Start({testing_support::ZeldbPath(), "-"}, "script", script), "script");
  }

  Outcome TarnwickAdd(const std::vector<std::string>& addresses) {
    std::vector<std::string> argv = {TarnwickPath(), "add"};
    argv.insert(argv.end(), addresses.begin(), addresses.end());
    return Finish(Start(argv, "add"), "add");
  }

  // The host path of the address list that tarnwick keeps.
  std::string AddressList() {
    Outcome run = Zeldb({"ProjectDatabankPath", "Tarnwick", "URL list"});
    // Keeps the first line of the output without its line feed; output with no line feed is taken
    // whole.
    std::string path = run.out.substr(0, run.out.find('\n'));
    return tree.Host(path);
  }

  // Every file under the tree with its bytes, the children's own files aside.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree.driveC())) {
      if (entry.is_regular_file() && entry.path().filename() != "Database_IO.log") {
        files[entry.path().string()] = ReadHost(entry.path().string());
      }
    }
    return files;
  }

  // gtest builds a new fixture for each test, so tests never see each other's files, while the
  // children of one test share this tree.
  testing_support::TempTree tree;
};

// The key=value lines of a databank, each whole with its CR LF.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& content) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& line : testing_support::DatabankLines(content)) {
    // Splits at the first "=", so later ones stay in the value: "File2=dGVzdA==" gives the key
    // "File2" and the value "dGVzdA==". A line without "=" becomes a key with an empty value.
    size_t equals = line.find('=');
    entries.emplace_back(line.substr(0, equals), equals == std::string::npos ? "" : line.substr(equals + 1));
  }
  return entries;
}

TEST_F(SharedWritesTest, RewriteOfAnotherKeyKeepsValuesEndingInEquals) {
  // The last Set grows "a" from 5 to 31 characters. The old line no longer has room for it, so the
  // databank is rewritten with the two File lines in it, both ending in "=".
  Outcome run = ZeldbScript(
      "AppendSerial d File \"http://example.test/search?q=\"\n"
      "AppendSerial d File \"dGVzdA==\"\n"
      "Set d a short\n"
      "Set d a \"a much longer value than before\"\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(tree.Read("C:\\Prog\\d"),
            "File1=http://example.test/search?q=\r\nFile2=dGVzdA==\r\na=a much longer value than before\r\n");
}

TEST_F(SharedWritesTest, TenthAddressKeepsTheFirstThatEndsInEquals) {
  std::vector<std::string> nine = {"http://example.test/search?q="};
  // Nine addresses leave the count at one digit. The tenth takes it to two, so the count entry
  // outgrows its place while File1, which ends in "=", stands in the same list.
  for (int i = 2; i <= 9; ++i) nine.push_back("http://example.test/" + std::to_string(i));
  ASSERT_EQ(TarnwickAdd(nine).status, 0);
  Outcome tenth = TarnwickAdd({"http://example.test/10"});
  EXPECT_EQ(tenth.status, 0) << tenth.err;
  std::string list = ReadHost(AddressList());
  EXPECT_NE(list.find("File1=http://example.test/search?q=\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("Number of entries=10\r\n"), std::string::npos) << list;
}

TEST_F(SharedWritesTest, KeyHoldingEqualsIsRefusedAndNothingIsWritten) {
  // Each call has a single name that holds "=", be it a key, a serial prefix, an application or a
  // project. The other words hold none, so that name is the reason for the refusal.
  const std::vector<std::vector<std::string>> calls = {
      {"Set", "d", "x=y", "v"},
      {"AppendSerial", "d", "List=", "v"},
      {"SimpleAddSerial", "d", "a=b", "v", "3"},
      {"RemoveSerialByIndex", "d", "F=", "1"},
      {"RegisterApplication", "A=B"},
      {"RegisterInfo", "A", "x=y", "v"},
      {"PutSetting", "P", "k=v", "v"},
      {"AddToProjectList", "P=Q", "L", "e"},
  };
  // The key "x=y" with the value "v" would be stored as "x=y=v", which splits into the key "x" and
  // the value "y=v". An entry "x" is therefore already there to be confused with it.
  tree.Write("C:\\Prog\\d", "x=1\r\n");
  for (const auto& call : calls) {
    std::string words;
    for (const std::string& word : call) words += word + " ";
    SCOPED_TRACE(words);
    // Taken anew for each call, so a change is blamed on the call that made it.
    std::map<std::string, std::string> before = Snapshot();
    Outcome run = Zeldb(call);
    // A refused name ends with 2, whereas a databank that cannot be written ends with 1 in the
    // link tests below.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("must not hold a line break or \"=\""), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SharedWritesTest, ConcurrentAppendersTakeEveryNumberOnce) {
  constexpr int kProcesses = 4;
  constexpr int kAppends = 60;
  fs::create_directories(tree.Host("C:\\Shared"));
  std::vector<pid_t> children;
  std::set<std::string> sent;
  for (int p = 0; p < kProcesses; ++p) {
    std::string script;
    for (int a = 0; a < kAppends; ++a) {
      std::string value = "p" + std::to_string(p) + "-" + std::to_string(a);
      script += "AppendSerial C:\\Shared\\db File " + value + "\n";
      sent.insert(value);
    }
    // All the children are started before the first one is waited for; finishing each in turn
    // would leave no appends running side by side.
    children.push_back(Start({testing_support::ZeldbPath(), "-"}, "appender" + std::to_string(p), script));
  }
  for (int p = 0; p < kProcesses; ++p) {
    Outcome run = Finish(children[p], "appender" + std::to_string(p));
    EXPECT_EQ(run.status, 0) << run.err;
  }
  std::set<std::string> keys, values;
  for (const auto& [key, value] : Entries(tree.Read("C:\\Shared\\db"))) {
    // The comparisons below work on sets, which would swallow a duplicate, so it has to be caught
    // at the insert.
    EXPECT_TRUE(keys.insert(key).second) << "number taken twice: " << key;
    EXPECT_TRUE(values.insert(value).second) << "value stored twice: " << value;
  }
  std::set<std::string> numbers;
  for (int n = 1; n <= kProcesses * kAppends; ++n) numbers.insert("File" + std::to_string(n));
  // Four processes with 60 appends each must give exactly File1 to File240: a lost append leaves a
  // number out, and a skipped number shows up as a gap.
  EXPECT_EQ(keys, numbers);
  EXPECT_EQ(values, sent);
}

TEST_F(SharedWritesTest, ConcurrentTarnwickAddsKeepEveryAddress) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 3;
  constexpr int kAddressesPerAdd = 8;
  // This add runs alone, so the concurrent ones extend a list that already exists. With it the
  // list must end at 1 + 3 * 8 * 8 = 193 addresses.
  ASSERT_EQ(TarnwickAdd({"http://example.test/first"}).status, 0);
  std::vector<std::string> sent = {"http://example.test/first"};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> adds;
    for (int p = 0; p < kProcesses; ++p) {
      std::vector<std::string> argv = {TarnwickPath(), "add"};
      for (int a = 0; a < kAddressesPerAdd; ++a) {
        argv.push_back("http://example.test/" + std::to_string(round) + "/" + std::to_string(p) + "/" +
                       std::to_string(a));
        sent.push_back(argv.back());
      }
      adds.push_back(Start(argv, "add" + std::to_string(p)));
    }
    // A round ends only when its eight children have, which lets the next round use the names add0
    // to add7 again.
    for (int p = 0; p < kProcesses; ++p) {
      Outcome run = Finish(adds[p], "add" + std::to_string(p));
      EXPECT_EQ(run.status, 0) << run.err;
    }
  }
  // A multiset, so an address stored twice makes the comparison fail. The order is left open,
  // since concurrent adds may land in any.
  std::multiset<std::string> stored;
  std::set<std::string> keys;
  for (const auto& [key, value] : Entries(ReadHost(AddressList()))) {
    // The list also holds entries that are not addresses, such as "Number of entries"; only keys
    // that begin with "File" count.
    if (key.rfind("File", 0) != 0) continue;
    EXPECT_TRUE(keys.insert(key).second) << "number taken twice: " << key;
    stored.insert(value);
  }
  EXPECT_EQ(stored, std::multiset<std::string>(sent.begin(), sent.end()));
}

TEST_F(SharedWritesTest, TemporaryFolderThatIsGoneDoesNotLoseRewrites) {
  // Replaces the fixture's entry with a folder that is never created.
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Gone\r\n");
  struct Step {
    std::vector<std::string> call;
    const char* after;
  };
  // The steps build on one databank, so their order matters: the first creates the entry, the
  // second grows it from 1 to 5 characters, and the empty value of the third removes it.
  const Step steps[] = {
      {{"Set", "d", "k", "1"}, "k=1\r\n"},
      {{"Set", "d", "k", "12345"}, "k=12345\r\n"},
      {{"Set", "d", "k", ""}, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.call[0] + " " + step.call[2] + " [" + step.call[3] + "]");
    Outcome run = Zeldb(step.call);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(tree.Read("C:\\Prog\\d"), step.after);
  }
  // The same through tarnwick: the tenth address widens the count and so needs a rewrite, again
  // without the temporary folder.
  std::vector<std::string> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back("http://example.test/" + std::to_string(i));
  ASSERT_EQ(TarnwickAdd(nine).status, 0);
  Outcome tenth = TarnwickAdd({"http://example.test/10"});
  EXPECT_EQ(tenth.status, 0) << tenth.err;
  EXPECT_NE(ReadHost(AddressList()).find("Number of entries=10\r\n"), std::string::npos);
}

// What a write through the databank may change, and how it must end.
struct WriteCase {
  std::vector<std::string> call;  // zeldb words; "DB" stands for the databank
  const char* targetAfter;        // the link's target after the call
};
const char kTargetBefore[] = "k=1000\r\nFile1=a\r\n";
// In order: a new key goes to the end; a shorter value is padded with blanks to the old width, "7"
// filling the four places of "1000"; a longer value drops the old line and goes to the end; a
// serial takes the number after File1; and removing the serials leaves only "k".
const WriteCase kWrites[] = {
    {{"Set", "DB", "new", "v"}, "k=1000\r\nFile1=a\r\nnew=v\r\n"},
    {{"Set", "DB", "k", "7"}, "k=7   \r\nFile1=a\r\n"},
    {{"Set", "DB", "k", "a longer value"}, "File1=a\r\nk=a longer value\r\n"},
    {{"AppendSerial", "DB", "File", "b"}, "k=1000\r\nFile1=a\r\nFile2=b\r\n"},
    {{"RemoveAllSerials", "DB", "File"}, "k=1000\r\n"},
};

// Takes the call by value, so the shared table keeps its "DB" for the next test. Only a word that
// is exactly "DB" is replaced.
std::vector<std::string> WithDatabank(std::vector<std::string> call, const std::string& databank) {
  for (std::string& word : call) {
    if (word == "DB") word = databank;
  }
  return call;
}

TEST_F(SharedWritesTest, LinkInsideTheDriveIsWrittenThroughItsTarget) {
  fs::create_directories(tree.Host("C:\\Data"));
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.call[0] + " " + c.call[2]);
    tree.Write("C:\\Data\\real", kTargetBefore);
    // Removes the link itself and not its target, and does nothing on the first pass, when there
    // is none. create_symlink throws if the name is still taken.
    fs::remove(tree.Host("C:\\Prog\\db"));
    fs::create_symlink(tree.Host("C:\\Data\\real"), tree.Host("C:\\Prog\\db"));
    Outcome run = Zeldb(WithDatabank(c.call, "db"));
    EXPECT_EQ(run.status, 0) << run.err;
    // A rewrite that moved a new file over the name would leave a plain file here and the old
    // bytes in the target.
    EXPECT_TRUE(fs::is_symlink(tree.Host("C:\\Prog\\db"))) << "the link was replaced";
    EXPECT_EQ(tree.Read("C:\\Data\\real"), c.targetAfter);
  }
}

TEST_F(SharedWritesTest, LinkOutOfTheDriveIsNeverWrittenThrough) {
  // Lies beside the folder of drive C:, not in it, so the link leads off the drive.
  const std::string outside = tree.root() + "/outside";
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.call[0] + " " + c.call[2]);
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << kTargetBefore;
    fs::remove(tree.Host("C:\\Prog\\db"));
    fs::create_symlink(outside, tree.Host("C:\\Prog\\db"));
    Outcome run = Zeldb(WithDatabank(c.call, "db"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("could not be written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadHost(outside), kTargetBefore);
    EXPECT_TRUE(fs::is_symlink(tree.Host("C:\\Prog\\db")));
  }
}

TEST_F(SharedWritesTest, AQueueLinkedOutOfTheDriveIsNeverWrittenThrough) {
  const std::string outside = tree.root() + "/outside";
  const std::string queue = tree.Host("C:\\Prog\\q.txt");
  // Holds one whole entry, so a DeleteTopEntry that did go through the link would change the file
  // and be noticed.
  const std::string before = "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\nkept\r\n";
  for (const std::vector<std::string>& call : {std::vector<std::string>{"WriteEntry", "q.txt", "x"},
                                               std::vector<std::string>{"DeleteTopEntry", "q.txt"}}) {
    SCOPED_TRACE(call[0]);
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << before;
    fs::remove(queue);
    fs::create_symlink(outside, queue);
    Outcome run = Zeldb(call);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("could not be written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadHost(outside), before);
    EXPECT_TRUE(fs::is_symlink(queue));
  }
}

TEST_F(SharedWritesTest, AddToAListLinkedOutOfTheDriveFails) {
  ASSERT_EQ(TarnwickAdd({"http://example.test/1"}).status, 0);
  const std::string list = AddressList();
  const std::string outside = tree.root() + "/outside";
  // The first add has built a real list; it is moved off the drive and a link takes its place, so
  // the second add meets a valid list that it still must not write.
  fs::rename(list, outside);
  fs::create_symlink(outside, list);
  const std::string before = ReadHost(outside);
  Outcome run = TarnwickAdd({"http://example.test/2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadHost(outside), before);
}

// A drive whose folder everybody may write, as /tmp: what stands there under a
// databank's name may have been planted by someone else.
TEST_F(SharedWritesTest, PlantedLinksAndForeignFilesInASharedFolderAreNotWritten) {
  const std::string shared = tree.root() + "/shared";
  fs::create_directories(shared);
  // Set by chmod because create_directories does not set the sticky bit and its mode is subject to
  // the umask.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  // Start copies these variables for each child, so the programs started from here on see the
  // folder as drive D:.
  tree.host().vars["ZEL_DRIVE_D"] = shared;
  // The victim lies in the same folder as the link, so here the link stays on its drive and must
  // be refused all the same, unlike the one inside drive C: above.
  const std::string victim = shared + "/victim";
  struct Plant {
    const char* what;
    bool link;  // otherwise a file of another user
  };
  for (const Plant& plant : {Plant{"link", true}, Plant{"other user's file", false}}) {
    SCOPED_TRACE(plant.what);
    if (!plant.link && ::geteuid() != 0) continue;  // only root can give a file away
    for (const WriteCase& c : kWrites) {
      SCOPED_TRACE(c.call[0] + " " + c.call[2]);
      // Clears the link or the given-away file of the previous case, so that each case plants its
      // own.
      fs::remove(shared + "/db");
      const std::string written = plant.link ? victim : shared + "/db";
      std::ofstream(written, std::ios::binary | std::ios::trunc) << kTargetBefore;
      if (plant.link) {
        fs::create_symlink(victim, shared + "/db");
      } else {
        // Comes after the content is written; the test runs as root here, so this id makes the
        // file another user's.
        ASSERT_EQ(::chown(written.c_str(), 65534, 65534), 0);
      }
      Outcome run = Zeldb(WithDatabank(c.call, "D:\\db"));
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(ReadHost(written), kTargetBefore);
    }
  }
}

}  // namespace
