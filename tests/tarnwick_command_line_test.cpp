// The command line of tarnwick from the outside: `add` from lists and standard input
// and what it refuses, `list`, help, exit statuses and the scan's progress display,
// with a drive C: of its own and pages served on 127.0.0.1.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::Lines;
using testing_support::ReadFile;

// Without TARNWICK_BUILD_DIR the programs are looked for below the current directory, so the tests
// must then be started in the build directory.
std::string BuildDir() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return build ? build : ".";
}

// The brackets show in a failure message where arguments begin and end: {"add", "-i"} gives
// "[add][-i]", and an empty argument stays visible as "[]".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

// What one finished run left behind. A status of -1 means that the program could not be started or
// did not exit normally.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Each test gets a fresh drive and a server in this process, and runs the real program as a child
// against both. Results are read from the child's exit status, its output files, the drive and the
// request counters.
class TarnwickCommandLineTest : public ::testing::Test {
 protected:
  // The routes are set before the server runs, so a request cannot arrive before its handler is
  // there.
  TarnwickCommandLineTest() {
    server_.server().Get(R"(/page/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests_;
      res.set_content(PageBody(req.matches[1]), "text/html");
    });
    // The number in the address is the delay in milliseconds: /slow/600 answers after 0.6 s. The
    // request is counted before the sleep, so a test can tell that it has arrived while the answer
    // is still pending.
    server_.server().Get(R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++slowAsked_;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
      res.set_content(std::string(20000, 's'), "text/html");
    });
    // The 404 has a body too, so an entry counted as failed shows that the status decides and not
    // whether bytes came in.
    server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<p>error page</p>", "text/html");
    });
    server_.Run();
  }

  // Used both to answer a request and to check the stored page, so a comparison covers the exact
  // bytes, the CR LF at the end included.
  static std::string PageBody(const std::string& n) { return "<html>page " + n + "</html>\r\n"; }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  // The address without its scheme: host:port/path.
  std::string Bare(const std::string& path) const { return Url(path).substr(std::string("http://").size()); }

  // The environment given here is the child's whole environment, so settings of the user who runs
  // the tests do not reach it. All runs of a test share the two output files, which are emptied at
  // each start: read the results of one run before starting the next, and do not let two overlap.
  testing_support::ChildSpec Spec(const std::vector<std::string>& args) const {
    testing_support::ChildSpec spec;
    spec.argv = {BuildDir() + "/mainwindow/tarnwick"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env = {{"ZEL_DRIVE_C", tree_.driveC()},
                {"ZEL_PROGRAM_DIR", "C:\\Prog"},
                {"ZEL_HTTP_TIMEOUT", "5"},
                {"TZ", "UTC"},
                {"PATH", "/usr/bin:/bin"}};
    spec.stdoutPath = tree_.root() + "/stdout";
    spec.stderrPath = tree_.root() + "/stderr";
    return spec;
  }

  static ProgramRun Finish(const testing_support::ChildSpec& spec, pid_t pid) {
    ProgramRun run;
    // The wait comes first: the output files are complete only when the program has ended.
    run.status = testing_support::WaitChild(pid);
    run.out = ReadFile(spec.stdoutPath);
    run.err = ReadFile(spec.stderrPath);
    return run;
  }

  // Runs tarnwick with this test's drive; standard input from the file input when set.
  ProgramRun Tarnwick(const std::vector<std::string>& args, const std::string& input = "") const {
    testing_support::ChildSpec spec = Spec(args);
    // With no input the child reads /dev/null and meets the end of standard input at once, instead
    // of waiting for the terminal of the test run.
    if (!input.empty()) spec.stdinPath = input;
    return Finish(spec, testing_support::StartChild(spec));
  }

  // A planted file in the test's folder; its host path.
  std::string Plant(const std::string& name, const std::string& bytes) const {
    std::string path = tree_.root() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a child can open the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string UrlList() const { return tree_.Read("C:\\Prog\\URL list"); }
  // "File1=...\r\n" lines for the addresses, and the count the list ends with.
  static std::string Entries(const std::vector<std::string>& addresses) {
    // Entries are numbered from 1: {"a", "b"} gives "File1=a\r\nFile2=b\r\n".
    std::string lines;
    for (size_t i = 0; i < addresses.size(); ++i)
      lines += "File" + std::to_string(i + 1) + "=" + addresses[i] + "\r\n";
    return lines;
  }
  // True when the list holds exactly these addresses in this order. For two addresses the lines
  // File1 and File2 must follow each other, the count must be 2 and no "File3=" may occur; the
  // line end after the count keeps 2 from matching 20.
  bool ListHolds(const std::vector<std::string>& addresses) const {
    std::string list = UrlList();
    return list.find(Entries(addresses)) != std::string::npos &&
           list.find("Number of entries=" + std::to_string(addresses.size()) + "\r\n") != std::string::npos &&
           list.find("File" + std::to_string(addresses.size() + 1) + "=") == std::string::npos;
  }

  testing_support::TempTree tree_;
  transfer_testing::HttpServer server_;
  // Atomic because the handlers count on the server's threads while the test body reads. Requests
  // to /page/ are counted here, those to /slow/ in slowAsked_.
  std::atomic<int> requests_ = 0;
  std::atomic<int> slowAsked_ = 0;
};

// Libraries are looked for where the build or the installation put them, never in the
// folder a program is started from: a library planted there would run as the program.
TEST_F(TarnwickCommandLineTest, NoLibraryIsLoadedFromTheFolderAProgramStartsIn) {
  const std::string folder = tree_.root() + "/planted";
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"libc.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libm.so.6", "libz.so.1", "libzstd.so.1",
        "libsqlite3.so.0", "libcurl-gnutls.so.4", "libtarnwick-platform.so"}) {
    // A loader that picked up one of these files would reject it and the program would fail, so an
    // exit status of 0 shows that the folder was not searched for these names.
    std::ofstream(folder + "/" + name) << "not a library";
  }
  // Gives the scan below an address to fetch; with an empty list it would fail before it needed
  // the transfers.
  ASSERT_EQ(Tarnwick({"add", Url("/page/1")}).status, 0);
  const std::vector<std::vector<std::string>> runs = {
      {BuildDir() + "/mainwindow/tarnwick", "--version"},
      {BuildDir() + "/mainwindow/tarnwick", "scan"},  // loads the transfers' module
      {BuildDir() + "/tools/zeldb/zeldb", "--help"},
  };
  for (const std::vector<std::string>& argv : runs) {
    // Spec supplies the environment and the output files; the words to run are replaced, since one
    // of the programs is zeldb.
    testing_support::ChildSpec spec = Spec({});
    spec.argv = argv;
    spec.workingDirectory = folder;
    ProgramRun run = Finish(spec, testing_support::StartChild(spec));
    EXPECT_EQ(run.status, 0) << Joined(argv) << ": " << run.err;
  }
  // The stored page proves that the scan really made a transfer, which an exit status alone would
  // not.
  EXPECT_EQ(tree_.Read("C:\\Prog\\Web1.html"), PageBody("1"));
}

TEST_F(TarnwickCommandLineTest, AddReadsListFilesAndStandardInputInOrder) {
  // The list mixes CR LF and LF line ends, blank lines, comments with and without an indent, an
  // indented address without its scheme and a last line without a line end. Three addresses must
  // come out of it, the comma in the third kept.
  std::string list =
      Plant("list.txt", "# the test site\r\n" + Url("/page/1") + "\r\n\r\n  " + Bare("/page/2") +
                            "  \n   # indented comment\n\t\n" + Url("/page/3?a=1,2"));
  std::string input = Plant("input.txt", Url("/page/4") + "\n#\n" + Url("/page/5") + "\n");
  // Expected are 7 entries: one argument, three from the list file, two from standard input at the
  // place of "-", and one after "--", which ends the options.
  ProgramRun add = Tarnwick({"add", Url("/page/0"), "-i", list, "-", "--", Bare("/page/6")}, input);
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "7 entries in the address list\n");
  EXPECT_TRUE(ListHolds({Url("/page/0"), Url("/page/1"), Url("/page/2"), Url("/page/3?a=1,2"), Url("/page/4"),
                         Url("/page/5"), Url("/page/6")}))
      << UrlList();
  ProgramRun scan = Tarnwick({"scan"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  // Pages are stored under the entry's number, which starts at 1, while the addresses here start
  // at 0: entry 3 is /page/2 and entry 7 is /page/6.
  EXPECT_EQ(tree_.Read("C:\\Prog\\Web3.html"), PageBody("2"));
  EXPECT_EQ(tree_.Read("C:\\Prog\\Web7.html"), PageBody("6"));
  EXPECT_EQ(requests_, 7);
}

// One argument of 33,000 addresses once failed with "Argument list too long".
TEST_F(TarnwickCommandLineTest, AddTakesALongListFromAFile) {
  constexpr int kAddresses = 33000;
  std::string lines;
  std::vector<std::string> addresses;
  // This test runs no scan, so the host in these addresses need not exist.
  for (int n = 1; n <= kAddresses; ++n) {
    addresses.push_back("http://h.test/page/" + std::to_string(n));
    lines += addresses.back() + "\n";
  }
  ProgramRun add = Tarnwick({"add", "-i", Plant("long.txt", lines)});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, std::to_string(kAddresses) + " entries in the address list\n");
  EXPECT_TRUE(ListHolds(addresses));
}

TEST_F(TarnwickCommandLineTest, AddStoresWhatAScanCanFetchAndTheLocalFilesItIsToldOf) {
  tree_.Write("C:\\Prog\\page.html", "<p>local</p>");
  struct Case {
    std::vector<std::string> args;
    std::string stored;
  };
  // The first two cases show a missing scheme being added and surrounding blanks being dropped.
  // The last two name the same local file, once in Windows form and once by its host path, and
  // must store the same address.
  const std::vector<Case> cases = {
      {{"add", Bare("/page/1")}, Url("/page/1")},
      {{"add", "  " + Url("/page/2") + "  "}, Url("/page/2")},
      {{"add", "--local", "C:\\Prog\\page.html"}, "zel:///C:\\Prog\\page.html"},
      {{"add", "--local", tree_.Host("C:\\Prog\\page.html")}, "zel:///C:\\Prog\\page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // Each case starts without a list, because ListHolds expects the stored address to be entry 1
    // and the last one.
    std::filesystem::remove(tree_.Host("C:\\Prog\\URL list"));
    ProgramRun add = Tarnwick(c.args);
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_TRUE(ListHolds({c.stored})) << UrlList();
  }
}

TEST_F(TarnwickCommandLineTest, AddRefusesWhatItCannotStoreAndAddsNothing) {
  // A good entry first, so that there is a list whose bytes can be compared after each refusal.
  ASSERT_EQ(Tarnwick({"add", Url("/page/1")}).status, 0);
  const std::string before = UrlList();
  std::string badLine = Plant("bad.txt", Url("/page/2") + "\nmailto:x@y\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a part of standard error
  };
  // Several cases put a good address beside the bad word, to show that nothing is stored in part.
  // In the messages the arguments are counted after "add", and "--" does not count: in {"add",
  // "--", "-i"} the word "-i" is argument 1.
  const std::vector<Case> cases = {
      {{"add", "-x", Url("/page/2")}, "unknown option to add: -x"},
      {{"add", Url("/page/2"), "--jobs", "2"}, "unknown option to add: --jobs"},
      {{"add", "-i"}, "missing value for -i"},
      {{"add", "mailto:x@y"}, "cannot fetch mailto: addresses"},
      {{"add", "zel:///C:\\Prog\\x.html"}, "cannot fetch zel: addresses"},
      {{"add", "page.html"}, "--local"},
      {{"add", Url("/page/2"), "ftp://h/a"}, "argument 2: ftp://h/a"},
      {{"add", "--", "-i"}, "argument 1: -i: not a web address"},
      {{"add", "-i", badLine}, "bad.txt line 2: mailto:x@y"},
      {{"add", "-i", tree_.root() + "/none.txt"}, "none.txt: cannot be read"},
      {{"add", "--local", "C:\\Prog\\none.html"}, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ProgramRun add = Tarnwick(c.args);
    // Status 2 stands for a command line that is refused; work that was tried and failed gives 1,
    // as in the next test.
    EXPECT_EQ(add.status, 2);
    EXPECT_NE(add.err.find(c.message), std::string::npos) << add.err;
    EXPECT_EQ(add.out, "");
    // Since a refusal must leave the list byte for byte as it was, the cases can follow each other
    // without a reset.
    EXPECT_EQ(UrlList(), before);
  }
}

TEST_F(TarnwickCommandLineTest, AnAddThatCannotWriteNamesTheFolderAndTheVariable) {
  // The program directory is a file: nobody, root included, writes into it.
  std::filesystem::remove_all(tree_.Host("C:\\Prog"));
  tree_.Write("C:\\Prog", "not a folder");
  ProgramRun add = Tarnwick({"add", Url("/page/1")});
  EXPECT_EQ(add.status, 1);
  // The message must give the folder in both forms, as the program names it and as the host does,
  // and the variable that sets it.
  for (const std::string& named :
       {std::string("C:\\Prog"), tree_.driveC() + "/Prog", std::string("ZEL_PROGRAM_DIR")})
    EXPECT_NE(add.err.find(named), std::string::npos) << named << " in " << add.err;
}

// The text with every date and time, "YYYY-MM-DD HH:MM:SS" or with "T" between, as DATE.
std::string WithoutDates(std::string text) {
  // In the shape "d" stands for a digit and "?" for a blank or a "T"; the other characters stand
  // for themselves. "21 bytes 2004-08-15 17:03:15" becomes "21 bytes DATE".
  const std::string shape = "dddd-dd-dd?dd:dd:dd";
  auto fits = [&](size_t at) {
    for (size_t i = 0; i < shape.size(); ++i) {
      char c = text[at + i];
      // The cast is needed because isdigit is undefined for negative values, which a plain char
      // can have.
      bool ok = shape[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
                : shape[i] == '?' ? c == ' ' || c == 'T'
                                  : c == shape[i];
      if (!ok) return false;
    }
    return true;
  };
  // This bound keeps fits within the text. It is written as a sum because text.size() -
  // shape.size() would wrap around for a text shorter than 19 characters, and the size is read
  // anew since each replacement shortens the text by 15.
  for (size_t at = 0; at + shape.size() <= text.size(); ++at) {
    if (fits(at)) text.replace(at, shape.size(), "DATE");
  }
  return text;
}

TEST_F(TarnwickCommandLineTest, ListShowsEachEntryAndItsPage) {
  // The steps produce one entry in each state: the scan stores the first and fails on the second,
  // and the third is added after the scan, so it has not been fetched.
  ASSERT_EQ(Tarnwick({"add", Url("/page/1"), Url("/missing")}).status, 0);
  ASSERT_EQ(Tarnwick({"scan"}).status, 1);
  ASSERT_EQ(Tarnwick({"add", Url("/page/3")}).status, 0);
  ProgramRun list = Tarnwick({"list"});
  EXPECT_EQ(list.status, 0) << list.err;
  // "<html>page 1</html>" and its CR LF make 21 bytes.
  const std::string size = std::to_string(PageBody("1").size());
  EXPECT_EQ(WithoutDates(list.out), "1\t" + Url("/page/1") + "\tstored " + size + " bytes DATE\n2\t" +
                                        Url("/missing") + "\tfailed\n3\t" + Url("/page/3") +
                                        "\tnot fetched yet\n");
  // In this form too, size and date belong to the stored entry alone; the other two objects end
  // with their state.
  ProgramRun json = Tarnwick({"list", "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(WithoutDates(json.out),
            "[\n{\"number\":1,\"address\":\"" + Url("/page/1") + "\",\"state\":\"stored\",\"size\":" + size +
                ",\"date\":\"DATE\"},\n{\"number\":2,\"address\":\"" + Url("/missing") +
                "\",\"state\":\"failed\"},\n{\"number\":3,\"address\":\"" + Url("/page/3") +
                "\",\"state\":\"not fetched yet\"}\n]\n");
}

TEST_F(TarnwickCommandLineTest, HelpOfEachCommandAndWrongWordsAfterIt) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"scan", "--help"}, {"add", "--help"}, {"list", "-h"}}) {
    SCOPED_TRACE(Joined(args));
    ProgramRun help = Tarnwick(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Each of the four help texts must hold all of these words, not just the general one. 143 is
    // the exit status after SIGTERM, which the signal test below checks.
    for (const char* told : {"usage: tarnwick", "Web1.html", "ZEL_PROGRAM_DIR", "143"})
      EXPECT_NE(help.out.find(told), std::string::npos) << told;
  }
  EXPECT_NE(Tarnwick({"add", "--help"}).out.find("http:// or https://"), std::string::npos);
  EXPECT_FALSE(tree_.Exists("C:\\Prog\\URL list")) << "help added itself to the list";
  // The place of a word matters: "scan --help" above is help for scan, while "--help scan" is
  // refused like any other extra word.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version", "extra"}, {"--help", "scan"}, {"list", "--xml"}}) {
    ProgramRun run = Tarnwick(args);
    EXPECT_EQ(run.status, 2) << Joined(args);
    EXPECT_NE(run.err.find("usage: tarnwick"), std::string::npos) << Joined(args);
  }
}

// Each transfer under way holds a connection and its body's file: a system that lets
// the program open fewer files than its jobs need gets fewer transfers at once, and no
// page fails for want of a file.
TEST_F(TarnwickCommandLineTest, UnderALowLimitOfOpenFilesNoPageFailsForWantOfAFile) {
  // Room for (216 - 128 - 64) / 2 = 12 transfers at once, where 300 would start; the
  // test's server serves 14 connections at once.
  constexpr int kPages = 300;
  std::string lines;
  for (int page = 1; page <= kPages; ++page) lines += Url("/page/" + std::to_string(page)) + "\n";
  ASSERT_EQ(Tarnwick({"add", "-i", Plant("list.txt", lines)}).status, 0);
  testing_support::ChildSpec spec = Spec({});
  // The shell takes the word after its script as $0, so the program's path needs no quoting inside
  // the script. With exec the program replaces the shell and keeps both its pid and the lowered
  // limit; if ulimit fails, && keeps the program from running at all.
  spec.argv = {"/bin/sh", "-c", "ulimit -n 216 && exec \"$0\" scan -q --jobs 400 --per-host 400",
               BuildDir() + "/mainwindow/tarnwick"};
  ProgramRun run = Finish(spec, testing_support::StartChild(spec));
  EXPECT_EQ(run.status, 0) << run.err;
  // Comparing the whole of standard error also shows that no failure line was printed before the
  // summary.
  EXPECT_EQ(run.err, std::to_string(kPages) + " of " + std::to_string(kPages) +
                         " entries: " + std::to_string(kPages) + " stored, 0 skipped, 0 failed\n");
  // As many requests as pages: none was asked for a second time after a failed attempt.
  EXPECT_EQ(requests_, kPages);
}

TEST_F(TarnwickCommandLineTest, AScanOfAnEmptyOrMissingListSaysSoAndFails) {
  struct Case {
    const char* what;
    const char* urlList;  // nullptr: none
  };
  // A list that is not there and a list that counts no entries must give the same message and
  // status.
  const std::vector<Case> cases = {{"missing list", nullptr}, {"empty list", "Number of entries=0\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole folder is made anew, so that nothing the previous case's run wrote there can
    // influence this one.
    std::filesystem::remove_all(tree_.Host("C:\\Prog"));
    std::filesystem::create_directories(tree_.Host("C:\\Prog"));
    if (c.urlList) tree_.Write("C:\\Prog\\URL list", c.urlList);
    ProgramRun scan = Tarnwick({"scan"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err, "no addresses in the list; add some with tarnwick add\n");
  }
}

TEST_F(TarnwickCommandLineTest, QuietShowsOnlyFailuresAndTheSummary) {
  ASSERT_EQ(Tarnwick({"add", Url("/page/1"), Url("/missing"), Url("/page/3")}).status, 0);
  ProgramRun scan = Tarnwick({"scan", "--quiet"});
  EXPECT_EQ(scan.status, 1);
  // The failed entry keeps its place in the list, 2 of 3, although the lines of the others are not
  // shown. The summary counts it among the entries done.
  std::vector<std::string> progress = {"[2/3] " + Url("/missing") + ": failed (HTTP 404)",
                                       "3 of 3 entries: 2 stored, 0 skipped, 1 failed"};
  EXPECT_EQ(Lines(scan.err), progress);
  // A failure in the middle neither stops the scan nor shifts the numbers: the third entry is
  // still stored as Web3.html.
  EXPECT_EQ(tree_.Read("C:\\Prog\\Web3.html"), PageBody("3"));
}

TEST_F(TarnwickCommandLineTest, ASignalEndsTheScanWithTheStatusShellsExpect) {
  ASSERT_EQ(Tarnwick({"add", Url("/slow/20000")}).status, 0);
  struct Case {
    int signal;
    int status;
  };
  // Shells report a death by signal as 128 plus its number: SIGINT is 2, hence 130, and SIGTERM is
  // 15, hence 143.
  for (const Case& c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
    SCOPED_TRACE(strsignal(c.signal));
    testing_support::ChildSpec spec = Spec({"scan"});
    // The counter runs on through both cases, so the second one has to compare with its own
    // starting value.
    const int askedBefore = slowAsked_;
    pid_t pid = testing_support::StartChild(spec);
    // Once the scan is waiting for the page, which takes 20 s: the server has the request.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (slowAsked_ == askedBefore && std::chrono::steady_clock::now() < bound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT and not an ASSERT: the test must go on to signal and reap the child even when the
    // request never came.
    EXPECT_GT(slowAsked_, askedBefore) << "the scan never asked for the page";
    ::kill(pid, c.signal);
    ProgramRun scan = Finish(spec, pid);
    // WaitChild gives -1 for a process that a signal killed, so this passes only if the program
    // handles the signal and then exits by itself with this status.
    EXPECT_EQ(scan.status, c.status) << scan.err;
    EXPECT_NE(scan.err.find("interrupted"), std::string::npos) << scan.err;
    // An interrupted scan must still record in STATUS that it is no longer running.
    EXPECT_NE(tree_.Read("C:\\Prog\\STATUS").find("Tarnwick running=No"), std::string::npos);
  }
}

// Runs tarnwick with standard error on a terminal; what the terminal received.
std::string RunOnTerminal(const testing_support::ChildSpec& spec, int& status) {
  int terminal = -1;
  // forkpty puts the child's standard input, output and error on a new terminal, so the text
  // received holds both output streams. The terminal turns each "\n" into "\r\n", which the
  // expected texts allow for.
  pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<std::string> env;
    for (const auto& [name, value] : spec.env) env.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& arg : spec.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    for (std::string& entry : env) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  std::string received;
  char buffer[4096];
  // Reading comes before the wait, because a child that fills the terminal's buffer would block
  // and never end. Once the child has closed its side, Linux makes the read fail instead of
  // returning 0; both end the loop.
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
  ::close(terminal);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return received;
}

TEST_F(TarnwickCommandLineTest, OnATerminalTheScanRedrawsAStatusLineInPlace) {
  // The first page takes 0.6 s, which leaves the scan time to draw its status line before
  // everything is done.
  ASSERT_EQ(Tarnwick({"add", Url("/slow/600"), Url("/page/2")}).status, 0);
  int status = -1;
  std::string shown = RunOnTerminal(Spec({"scan"}), status);
  EXPECT_EQ(status, 0) << shown;
  // Whether the second page has already come in when the line is first drawn depends on
  // timing; a body that came in no longer counts as a transfer under way.
  EXPECT_TRUE(shown.find("\r\x1b[K0/2 entries done, 2 transfers under way, 0 B") != std::string::npos ||
              shown.find("\r\x1b[K0/2 entries done, 1 transfer under way, ") != std::string::npos)
      << shown;
  EXPECT_NE(shown.find("[1/2] " + Url("/slow/600") + ": stored"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[2/2] " + Url("/page/2") + ": stored\r\n"), std::string::npos) << shown;
  // The summary stands on a line of its own, the last: right after the last entry's
  // line, or where the status line, redrawn after it, was taken away.
  const std::string summary = "2 of 2 entries: 2 stored, 0 skipped, 0 failed\r\n";
  // An ASSERT, because the subtraction on the next line needs a text at least as long as the
  // summary.
  ASSERT_TRUE(shown.ends_with(summary)) << shown;
  const std::string before = shown.substr(0, shown.size() - summary.size());
  EXPECT_TRUE(before.ends_with(": stored\r\n") || before.ends_with("\r\x1b[K")) << shown;
  // Quiet on a terminal: no status line either, only the summary.
  EXPECT_EQ(RunOnTerminal(Spec({"scan", "--quiet"}), status),
            "2 of 2 entries: 0 stored, 2 skipped, 0 failed\r\n");
  EXPECT_EQ(status, 0);
  // Without a terminal: the plain lines, nothing redrawn.
  std::filesystem::remove(tree_.Host("C:\\Prog\\Web1.html"));
  // With Web1.html removed this scan has a page to fetch again; otherwise both entries would be
  // skipped as in the run before.
  ProgramRun plain = Tarnwick({"scan"});
  EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << plain.err;
}

// Installed into a prefix: the desktop entry names the program and an icon that the
// installation holds; run by a user who cannot write to the prefix and without
// ZEL_PROGRAM_DIR, the program works in a folder of the user's own, told once.
class InstalledTarnwickTest : public ::testing::Test {
 protected:
  InstalledTarnwickTest() {
    // The installation's output goes to a log that the tests print when it failed. The paths stand
    // in single quotes for the shell, so they must not contain one themselves.
    std::string command = "cmake --install '" + BuildDir() + "' --prefix '" + prefix_ + "' > '" +
                          tree_.root() + "/install.log' 2>&1";
    // The result is kept and not asserted here, since a constructor cannot use ASSERT; each test
    // checks it first.
    installed_ = std::system(command.c_str()) == 0;
  }

  // Starts the installed program as a user who cannot write to the prefix: this one,
  // with the prefix made read-only, or, for root, who writes anywhere, the user "nobody".
  pid_t StartAsOrdinaryUser(const std::vector<std::string>& args, std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {prefix_ + "/bin/tarnwick"};
    argv.insert(argv.end(), args.begin(), args.end());
    // ZEL_PROGRAM_DIR is left out, so the program has to choose its folder itself.
    env.insert(env.end(), {"ZEL_DRIVE_C=" + tree_.driveC(), "PATH=/usr/bin:/bin"});
    // The pointers are made ready before the fork, so that the child has nothing but system calls
    // to do until it runs the program.
    std::vector<char*> argvPointers, envPointers;
    for (std::string& arg : argv) argvPointers.push_back(arg.data());
    for (std::string& entry : env) envPointers.push_back(entry.data());
    argvPointers.push_back(nullptr);
    envPointers.push_back(nullptr);
    // Opened before the change of user, because "nobody" may not create files in the test's
    // folder. The copies made by dup2 stay open in the program, while these descriptors close by
    // themselves when it starts.
    int outFile = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int errFile = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(outFile, STDOUT_FILENO);
      ::dup2(errFile, STDERR_FILENO);
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups. The statuses tell the failures apart: 126 for the change of user, 127 for a
      // program that could not be run.
      if (::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
      ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
      ::_exit(127);
    }
    ::close(outFile);
    ::close(errFile);
    return pid;
  }

  // Both files are emptied at each start, so a run must be finished here before the next one
  // begins.
  ProgramRun Finish(pid_t pid) const {
    ProgramRun run;
    run.status = testing_support::WaitChild(pid);
    run.out = ReadFile(out_);
    run.err = ReadFile(err_);
    return run;
  }

  ProgramRun AsOrdinaryUser(const std::vector<std::string>& args) const {
    return Finish(StartAsOrdinaryUser(args));
  }

  // Lets the user "nobody" reach the installed program and write to drive C:.
  void OpenDriveToEveryone() const {
    using std::filesystem::perms;
    // Others may enter and read the test's folder, but writing there stays with its owner.
    std::filesystem::permissions(tree_.root(), perms::owner_all | perms::group_read | perms::group_exec |
                                                   perms::others_read | perms::others_exec);
    // The program creates its own folder directly on drive C:, so the drive itself must be
    // writable for its user.
    std::filesystem::permissions(tree_.driveC(), perms::all);
  }

  static constexpr uid_t kNobody = 65534;

  testing_support::TempTree tree_;
  // This and the next two paths are built from tree_, which must therefore stay declared before
  // them.
  std::string prefix_ = tree_.root() + "/prefix";
  std::string out_ = tree_.root() + "/stdout";
  std::string err_ = tree_.root() + "/stderr";
  bool installed_ = false;
};

TEST_F(InstalledTarnwickTest, TheDesktopEntryStartsTheProgramWithAnIconOfItsOwn) {
  ASSERT_TRUE(installed_) << ReadFile(tree_.root() + "/install.log");
  std::map<std::string, std::string> entry;
  for (const std::string& line : Lines(ReadFile(prefix_ + "/share/applications/tarnwick.desktop"))) {
    // Lines without "=", such as a section's heading, are passed over. The first "=" separates
    // name and value, so a value may contain more of them.
    if (line.find('=') != std::string::npos)
      entry[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  }
  // A missing name gives an empty value here, which fails the comparison instead of stopping the
  // test.
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Exec"], "tarnwick");
  EXPECT_TRUE(std::filesystem::exists(prefix_ + "/bin/" + entry["Exec"]));
  // The entry gives the icon's bare name; the folder of the icon theme and the ending are added
  // here.
  std::string icon = ReadFile(prefix_ + "/share/icons/hicolor/scalable/apps/" + entry["Icon"] + ".svg");
  EXPECT_NE(icon.find("<svg"), std::string::npos) << "no icon named " << entry["Icon"];
  EXPECT_TRUE(std::filesystem::exists(prefix_ + "/lib/tarnwick/tarnwick-window.so"));
}

TEST_F(InstalledTarnwickTest, AnUnwritablePrefixGivesAFolderOfTheUsersOwnToldOnce) {
  ASSERT_TRUE(installed_) << ReadFile(tree_.root() + "/install.log");
  // Just the owner's write permission is taken from the folder, so the programs in it can still be
  // started.
  std::filesystem::permissions(prefix_ + "/bin", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  OpenDriveToEveryone();
  ProgramRun first = AsOrdinaryUser({"add", "http://h.test/a"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("C:\\Tarnwick"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("ZEL_PROGRAM_DIR"), std::string::npos) << first.err;
  EXPECT_NE(tree_.Read("C:\\Tarnwick\\URL list").find("File1=http://h.test/a\r\n"), std::string::npos);
  // The second run must find the list that the first one wrote in the user's folder, and say
  // nothing more about that folder.
  ProgramRun second = AsOrdinaryUser({"list"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.out, "1\thttp://h.test/a\tnot fetched yet\n");
  // The whole folder is compared, so a file of whatever name that was written beside the program
  // would show up.
  std::set<std::string> inPrefix;
  for (const auto& file : std::filesystem::directory_iterator(prefix_ + "/bin"))
    inPrefix.insert(file.path().filename().string());
  EXPECT_EQ(inPrefix, (std::set<std::string>{"tarnwick", "zeldb"})) << "files written beside the program";
}

// The scan and the transfers it loads at its first fetch are modules of their own: the
// installed program finds both where the installation put them.
TEST_F(InstalledTarnwickTest, TheInstalledScanFetchesAPage) {
  ASSERT_TRUE(installed_) << ReadFile(tree_.root() + "/install.log");
  transfer_testing::HttpServer server;
  server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<p>installed</p>", "text/html");
  });
  server.Run();
  OpenDriveToEveryone();
  // The two runs are separate processes: the address reaches the scan through the list that this
  // one stores.
  ProgramRun add = AsOrdinaryUser({"add", server.Url("/page")});
  ASSERT_EQ(add.status, 0) << add.err;
  ProgramRun scan = AsOrdinaryUser({"scan", "--quiet"});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(tree_.Read("C:\\Tarnwick\\Web1.html"), "<p>installed</p>");
}

// What the desktop entry starts, without a ZEL_PROGRAM_DIR: the window comes up,
// registers in the per-user folder and closes when asked.
TEST_F(InstalledTarnwickTest, TheInstalledWindowWorksInTheUsersOwnFolder) {
  ASSERT_TRUE(installed_) << ReadFile(tree_.root() + "/install.log");
  std::filesystem::permissions(prefix_ + "/bin", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  OpenDriveToEveryone();
  // Without arguments the program opens its window. The offscreen platform of Qt draws it without
  // a display.
  pid_t window = StartAsOrdinaryUser({}, {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + tree_.driveC()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The signal must wait for this entry: a process that does not yet handle SIGTERM is killed by
  // it, and the status would be -1. When the time runs out the signal is sent all the same, so
  // that no window is left running.
  while (tree_.Read("C:\\Tarnwick\\STATUS").find("Tarnwick running=Yes\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(window, SIGTERM);
  ProgramRun run = Finish(window);
  // Closing the window on request is a normal end with status 0, unlike a scan that SIGTERM
  // interrupts, which gives 143.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("C:\\Tarnwick"), std::string::npos) << run.err;
  std::string status = tree_.Read("C:\\Tarnwick\\STATUS");
  EXPECT_NE(status.find("Tarnwick ID=ZEL Intelligent HTML page indexer v100\r\n"), std::string::npos)
      << status;
  // Searched for without a line end, unlike the "Yes" above, so it does not matter what follows
  // "No" on its line.
  EXPECT_NE(status.find("Tarnwick running=No"), std::string::npos) << status;
}

}  // namespace
