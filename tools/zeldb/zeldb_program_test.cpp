// The zeldb program as its users see it: the real module rows, run in a child process
// on a fresh drive C:.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/winpath.h"
#include "tests/support/temp_tree.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using ::testing::HasSubstr;
using Words = std::vector<std::string>;

// Within single quotes the shell takes every character literally except the quote itself. That one
// closes the quoting, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ProgramRun {
  // Stays -1 for a run that did not exit normally, a value no exit status can have.
  int status = -1;
  std::string out;
  std::string err;
};

class ZeldbProgramTest : public ::testing::Test {
 protected:
  // Runs zeldb with a clean environment that names only the temporary tree.
  ProgramRun Run(const Words& args, const std::string& input = "") {
    // The streams go through files next to the drive, which each run overwrites, so a test must
    // take its ProgramRun before starting the next.
    const std::string in = tree_.root() + "/stdin";
    const std::string out = tree_.root() + "/stdout";
    const std::string err = tree_.root() + "/stderr";
    // The temporary stream is closed here, so the input is complete before the child opens it.
    std::ofstream(in, std::ios::binary) << input;

    // env -i clears the inherited variables, so settings of the machine running the tests cannot
    // change the result; the tree's own variables are then added one by one.
    std::string command = "env -i";
    for (const auto& [name, value] : tree_.host().vars) command += " " + ShellQuoted(name + "=" + value);
    // Points the data directory into the tree as well, away from the user's home.
    command += " " + ShellQuoted("XDG_DATA_HOME=" + tree_.root() + "/xdg");
    command += " " + ShellQuoted(ZELDB_EXECUTABLE);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    // The redirection signs stay outside the quotes because the shell has to act on them; only the
    // paths are quoted.
    command += " <" + ShellQuoted(in) + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);

    const int raw = std::system(command.c_str());
    // std::system returns a wait status and not the exit code: on Linux an exit with 2 arrives as
    // 512, from which WEXITSTATUS takes the 2.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadHost(out), ReadHost(err)};
  }

  static std::string ReadHost(const std::string& path) {
    std::ostringstream text;
    // An empty or missing file gives an empty string, so a silent program compares equal to "".
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }

  testing_support::TempTree tree_;
};

// Each call is a process of its own, so the query can find the value only if Set wrote it to the
// drive. The query also differs in case and outer spaces from the key that was set. After
// RemoveEntry the same key reads as empty, which prints a bare line end.
TEST_F(ZeldbProgramTest, OneShotCallsReachTheDatabankStore) {
  const std::pair<Words, std::string> calls[] = {
      {{"Set", "Settings", "Window state", "2"}, ""},
      {{"query", "Settings", " WINDOW state "}, "2\n"},
      {{"Switch", "NOCACHE", "on"}, ""},
      {{"ResolveDatabankPath", "STATUS"}, "C:\\Prog\\STATUS\n"},
      {{"KeyOfLine", " a = b = c "}, "a\n"},
      {{"ValueOfLine", " a = b = c "}, "b = c\n"},
      {{"RemoveEntry", "Settings", "Window state"}, ""},
      {{"Query", "Settings", "Window state"}, "\n"},
  };
  for (const auto& [args, expected] : calls) {
    SCOPED_TRACE("args: " + ::testing::PrintToString(args));
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    // Looks at the file right after Set, before a later call removes the entry again.
    if (args[0] == "Set") {
      EXPECT_EQ(tree_.Read("C:\\Prog\\Settings"), "Window state=2\r\n");
    }
  }
}

// The IO log switch is module state: it lasts from line to line of one script, and
// ends with each one-shot call.
TEST_F(ZeldbProgramTest, ScriptLinesShareModuleState) {
  // The word after ClearIoLog is its KEEPBACKUP flag and does not turn the log on or off. The
  // second process knows nothing of the first one's call, so no log file appears.
  EXPECT_EQ(Run({"ClearIoLog", "on"}).status, 0);
  EXPECT_EQ(Run({"InitDatabankAccess"}).status, 0);
  EXPECT_FALSE(tree_.Exists("C:\\Prog\\Database_IO.log"));

  // The argument "-" makes zeldb read the script from standard input. Both lines now run in one
  // process, and the second one writes to the log.
  const ProgramRun run = Run({"-"}, "ClearIoLog off\nInitDatabankAccess\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(tree_.Read("C:\\Prog\\Database_IO.log"),
              HasSubstr("| Innitialized databank access with tempdir [C:\\Prog], "
                        "runpath [C:\\Prog]\r\n"));
}

TEST_F(ZeldbProgramTest, ScriptFileRunsUntilARefusedLine) {
  tree_.Write("C:\\steps.zdb",
              "Set \"URL list\" \"File1\" \"http://example.test/a b\"\n"
              "Query \"URL list\" file1\n"
              "Query \"URL list\"\n"
              "Set \"URL list\" File2 never\n");
  const ProgramRun run = Run({"-f", tree_.Host("C:\\steps.zdb")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "http://example.test/a b\n");
  EXPECT_THAT(run.err, HasSubstr("line 3: Query takes 2 arguments, 1 given"));
  EXPECT_EQ(tree_.Read("C:\\Prog\\URL list"), "File1=http://example.test/a b\r\n");
}

// The cases cover a misspelt operation, a missing argument, a bad flag, an unknown switch and no
// arguments at all. Each must leave standard output empty and explain itself on standard error.
TEST_F(ZeldbProgramTest, RefusedCallsExitWithStatusTwo) {
  const std::pair<Words, std::string> cases[] = {
      {{"Qery", "STATUS", "Pulse"}, "unknown operation \"Qery\""},
      {{"Set", "Settings", "Window state"}, "usage: Set DATABANK KEY VALUE"},
      {{"ClearIoLog", "yes"}, "KEEPBACKUP must be 1/0, True/False or on/off"},
      {{"Switch", "noKembrit", "on"}, "must name a switch (noCache, noCacheFill"},
      {{}, "usage: zeldb OPERATION"},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE("args: " + ::testing::PrintToString(args));
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr(problem));
  }
  // The refused Set named this databank, so a file here would mean that the operation ran before
  // its arguments were counted.
  EXPECT_FALSE(tree_.Exists("C:\\Prog\\Settings"));
}

TEST_F(ZeldbProgramTest, HelpListsTheModulesOperations) {
  const ProgramRun run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  // The strings hold the two leading spaces and the line end, so an operation must stand on a line
  // of its own with exactly these parameters.
  for (const std::string line : {"  Query DATABANK KEY\n", "  Set DATABANK KEY VALUE\n",
                                 "  ClearIoLog KEEPBACKUP:flag\n", " noCache noCacheFill"}) {
    EXPECT_THAT(run.out, HasSubstr(line));
  }
}

// Looks each row up by its name in capitals and expects that very row back. Of two rows whose
// names differ only in case, a lookup can return just one, so the other fails the comparison of
// addresses.
TEST(SuiteTableTest, OperationAndSwitchNamesAreUniqueIgnoringCase) {
  const OperationTable& table = SuiteTable();
  // Guards the loops below: with no rows registered they would have nothing to compare and the
  // test would pass.
  ASSERT_NE(table.FindOperation("query"), nullptr);
  for (const Operation& operation : table.operations()) {
    EXPECT_EQ(table.FindOperation(platform::AsciiUpper(operation.name)), &operation) << operation.name;
  }
  for (const Switch& row : table.switches()) {
    EXPECT_EQ(table.FindSwitch(platform::AsciiUpper(row.name)), &row) << row.name;
  }
}

}  // namespace
}  // namespace zeldb
