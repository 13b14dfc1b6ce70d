// Bad input to zeldb and tarnwick: wrong commands, missing or unconvertible arguments,
// scripts and databanks that cannot be read or hold binary bytes, addresses with
// control characters. Each gets its documented exit status and a message that a
// terminal shows as text, and leaves every file of the drive as it was, byte for byte.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// Root reads files of mode 000 all the same; the programs then run as this user.
constexpr uid_t kNobody = 65534;

const char kList[] =
    "INTERNAL FLAG = EXISTS!\r\nFile1=http://h/a\r\nFile2=http://h/b\r\nNumber of entries=2\r\n";

std::string BinaryBytes() {
  std::string bytes;
  for (int round = 0; round < 16; ++round) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  return bytes;
}

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every file and folder under a folder; for a file its mode, modification time and
// content (as a hash, so a failure prints short). A folder's own time is left out:
// a writer's claim may come and go inside it.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string facts = "folder";
    struct stat info {};
    if (!entry.is_directory() && ::lstat(entry.path().c_str(), &info) == 0) {
      facts = "mode " + std::to_string(info.st_mode) + ", mtime " + std::to_string(info.st_mtim.tv_sec) +
              "." + std::to_string(info.st_mtim.tv_nsec) + ", content " +
              std::to_string(std::hash<std::string>{}(ReadHost(entry.path())));
    }
    entries[fs::relative(entry.path(), folder).string()] = facts;
  }
  return entries;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string TarnwickBuildPath() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return std::string(build ? build : ".") + "/mainwindow/tarnwick";
}

// A drive C: whose program directory holds a good databank, a binary one, an
// unreadable one, an unreadable address list and scripts of both kinds.
class BadInputTest : public ::testing::Test {
 protected:
  BadInputTest() {
    tree_.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nTarnwick databanks=C:\\Prog\\Databank.loc\r\n");
    fs::create_directories(tree_.Host("C:\\Temp"));
    tree_.Write("C:\\Prog\\Databank.loc",
                "INTERNAL FLAG = EXISTS!\r\nTDS = 12:00:00 01-01-2026\r\nURL list=C:\\Prog\\URL list\r\n");
    tree_.Write("C:\\Prog\\URL list", kList);
    tree_.Write("C:\\Prog\\db", kList);
    tree_.Write("C:\\Prog\\locked", kList);
    tree_.Write("C:\\Prog\\binary", BinaryBytes());
    tree_.Write("C:\\Prog\\locked script", "Query db File1\n");
    CopyPrograms();
    if (::geteuid() == 0) HandToNobody();
    fs::permissions(tree_.Host("C:\\Prog\\locked"), fs::perms::none);
    fs::permissions(tree_.Host("C:\\Prog\\locked script"), fs::perms::none);
    fs::permissions(tree_.Host("C:\\Prog\\URL list"), fs::perms::none);
  }

  // An argument "@" + Windows path stands for that file's host path.
  ProgramRun Start(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    for (const std::string& arg : args)
      argv.push_back(arg.starts_with("@") ? tree_.Host(arg.substr(1)) : arg);
    const std::string outPath = tree_.root() + "/stdout";
    const std::string errPath = tree_.root() + "/stderr";
    pid_t pid = ::fork();
    if (pid == 0) ExecAs(argv, outPath, errPath);
    ProgramRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadHost(outPath);
    run.err = ReadHost(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
  }

  std::string DriveC() const { return tree_.driveC(); }
  std::string Zeldb() const { return Programs() + "/zeldb"; }
  std::string Tarnwick() const { return Programs() + "/tarnwick"; }

 private:
  std::string Programs() const { return tree_.root() + "/programs"; }

  // The build folder may lie where the unprivileged user cannot enter (a checkout under
  // a mode-700 home), so the programs run from copies in the test's own folder. The
  // window module and the shared library go beside them, where the programs look.
  void CopyPrograms() {
    fs::create_directories(Programs());
    const fs::path tarnwick = TarnwickBuildPath();
    const fs::path window = tarnwick.parent_path() / "tarnwick-window.so";
    const fs::path platform = tarnwick.parent_path().parent_path() / "platform" / "libtarnwick-platform.so";
    fs::copy_file(testing_support::ZeldbPath(), Zeldb());
    fs::copy_file(tarnwick, Tarnwick());
    fs::copy_file(window, Programs() + "/tarnwick-window.so");
    fs::copy_file(platform, Programs() + "/libtarnwick-platform.so");
    // Built under a umask of 077 they would stay closed to the unprivileged user.
    for (const auto& entry : fs::directory_iterator(Programs())) {
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
  }

  // The drive and the test's folder become the unprivileged user's, so the programs
  // can write wherever a user could, and only the 000 files are closed to them.
  void HandToNobody() {
    EXPECT_EQ(::chown(tree_.root().c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(tree_.root())) {
      EXPECT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
    }
  }

  // In the child: drops root when the test has it, then runs the program.
  [[noreturn]] void ExecAs(const std::vector<std::string>& argv, const std::string& outPath,
                           const std::string& errPath) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(127);
    }
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> env = {"ZEL_DRIVE_C=" + tree_.driveC(), "ZEL_PROGRAM_DIR=C:\\Prog",
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }

  testing_support::TempTree tree_;
};

struct BadInput {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  int status;
  const char* message;  // part of standard error; nullptr when none is wanted
  const char* out;      // the whole standard output
};

// Program paths are filled in by the test, which knows where its copies lie.
std::vector<BadInput> Cases(const std::string& zeldb, const std::string& tarnwick) {
  return {
      {"no operation", zeldb, {}, 2, "zeldb: no operation given", ""},
      {"unknown operation", zeldb, {"Qeury", "db", "File1"}, 2, "zeldb: unknown operation \"Qeury\"", ""},
      {"missing argument", zeldb, {"Set", "db", "File1"}, 2, "Set takes 3 arguments, 2 given", ""},
      {"argument that is no number",
       zeldb,
       {"RemoveSerialByIndex", "db", "File", "two"},
       2,
       "NUMBER must be a decimal number",
       ""},
      {"unknown option", zeldb, {"--bogus"}, 2, "zeldb: unknown option --bogus", ""},
      {"missing script", zeldb, {"-f", "@C:\\Prog\\none"}, 2, "zeldb: cannot read", ""},
      {"unreadable script", zeldb, {"-f", "@C:\\Prog\\locked script"}, 2, "zeldb: cannot read", ""},
      {"binary script",
       zeldb,
       {"-f", "@C:\\Prog\\binary"},
       2,
       "line 1: unknown operation \"\\x00\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08",
       ""},
      {"value with a line break",
       zeldb,
       {"Set", "db", "File1", "http://h/c\r\nInjected=1"},
       2,
       "Set: VALUE must not hold a line break",
       ""},
      {"list entry with a line break",
       zeldb,
       {"AppendSerial", "db", "File", "http://h/c\nd"},
       2,
       "AppendSerial: VALUE must not hold a line break",
       ""},
      {"key with a line break",
       zeldb,
       {"RemoveEntry", "db", "File1\nFile2"},
       2,
       "RemoveEntry: KEY must not hold a line break",
       ""},
      // A databank that cannot be read reads as empty; a write to it that does not
      // happen is reported.
      {"query of an unreadable databank", zeldb, {"Query", "locked", "File1"}, 0, nullptr, "\n"},
      {"write to an unreadable databank",
       zeldb,
       {"Set", "locked", "File1", "x"},
       1,
       "zeldb: the databank locked could not be written",
       ""},
      {"removal from an unreadable databank",
       zeldb,
       {"RemoveEntry", "locked", "File1"},
       1,
       "zeldb: the databank locked could not be written",
       ""},
      {"append to an unreadable list",
       zeldb,
       {"AppendSerial", "locked", "File", "http://h/c"},
       1,
       "zeldb: the databank locked could not be written",
       ""},
      {"removal of an unreadable list",
       zeldb,
       {"RemoveAllSerials", "locked", "File"},
       1,
       "zeldb: the databank locked could not be written",
       ""},
      {"query of a binary databank", zeldb, {"Query", "binary", "File1"}, 0, nullptr, "\n"},
      {"next number of a list in a binary databank",
       zeldb,
       {"NextSerial", "binary", "File"},
       0,
       nullptr,
       "1\n"},
      {"unknown command", tarnwick, {"sacn"}, 2, "tarnwick: unknown command: sacn", ""},
      {"add without an address", tarnwick, {"add"}, 2, "tarnwick: add wants at least one address", ""},
      {"scan with no jobs", tarnwick, {"scan", "--jobs", "0"}, 2, "--jobs wants a number", ""},
      {"address with an escape sequence",
       tarnwick,
       {"add", "http://h/\x1b[2J"},
       2,
       "tarnwick: refused argument 1: http://h/\\x1B[2J: holds the control character 0x1B",
       ""},
      {"address with a tab after a good one",
       tarnwick,
       {"add", "http://h/c", "http://h/\td"},
       2,
       "tarnwick: refused argument 2: http://h/\\x09d: holds the control character 0x09",
       ""},
      {"add to an address list that cannot be read",
       tarnwick,
       {"add", "http://h/c,http://h/d"},
       1,
       "tarnwick: the address list took 0 of 2 addresses; it cannot be read or written",
       "0 entries in the address list\n"},
      {"address with a delete character",
       tarnwick,
       {"add", "http://h/\x7f"},
       2,
       "tarnwick: refused argument 1: http://h/\\x7F: holds the control character 0x7F",
       ""},
  };
}

TEST_F(BadInputTest, BadInputGetsItsStatusAndAMessageAndChangesNoFile) {
  for (const BadInput& c : Cases(Zeldb(), Tarnwick())) {
    SCOPED_TRACE(c.what);
    const auto before = Snapshot(DriveC());
    ProgramRun run = Start(c.program, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end(), [](char ch) {
      return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F;
    })) << "a control character reached the terminal";
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(Snapshot(DriveC()), before);
  }
}

}  // namespace
