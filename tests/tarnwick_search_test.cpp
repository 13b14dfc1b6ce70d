// `tarnwick search` and `tarnwick index --rebuild` as programs: pages fetched by a real
// scan from an HTTP server on 127.0.0.1, the exit statuses and what is printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

// status stays -1 until the child's own status replaces it, and err is what the status checks
// print when they fail.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class TarnwickSearchTest : public ::testing::Test {
 protected:
  TarnwickSearchTest() {
    // The header says UTF-8 and the page says Latin-1: the header counts.
    server_.server().Get("/zurich", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<meta charset=iso-8859-1><title>Lakes</title><p>Z\xC3\xBCrich by the lake</p>",
                      "text/html; charset=utf-8");
    });
    // The word lake stands only inside the script, so the query "quick -lake" finds this page only
    // if script text is kept out of the index.
    server_.server().Get("/fox", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<title>Foxes</title><p>the quick brown fox jumps</p><script>var lake;</script>",
                      "text/html");
    });
    // Both routes are registered before the server starts, so a scan cannot ask for a page that is
    // not there yet.
    server_.Run();
  }

  ProgramRun Tarnwick(const std::vector<std::string>& args) {
    testing_support::ChildSpec spec;
    // Without the variable the program is looked for as ./mainwindow/tarnwick under the working
    // directory.
    const char* build = std::getenv("TARNWICK_BUILD_DIR");
    spec.argv = {std::string(build ? build : ".") + "/mainwindow/tarnwick"};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    // All runs of one test get the same drive C: and program directory, so a search finds what an
    // earlier add and scan stored.
    spec.env = {{"ZEL_DRIVE_C", tree_.driveC()}, {"ZEL_PROGRAM_DIR", "C:\\Prog"}, {"PATH", "/usr/bin:/bin"}};
    spec.stdoutPath = tree_.root() + "/stdout";
    spec.stderrPath = tree_.root() + "/stderr";
    ProgramRun run;
    run.status = testing_support::WaitChild(testing_support::StartChild(spec));
    // The next run writes to the same two paths, so the texts are read into the result now.
    run.out = ReadFile(spec.stdoutPath);
    run.err = ReadFile(spec.stderrPath);
    return run;
  }

  // The order of the two addresses matters: Lakes is expected as number 1 and Foxes as number 2,
  // even where Foxes is the only hit.
  void AddAndScan() {
    ASSERT_EQ(Tarnwick({"add", server_.Url("/zurich"), server_.Url("/fox")}).status, 0);
    ProgramRun scan = Tarnwick({"scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
  }

  std::string IndexFile() const { return tree_.Host("C:\\Prog\\Search index.db"); }

  transfer_testing::HttpServer server_;
  testing_support::TempTree tree_;
};

TEST_F(TarnwickSearchTest, ExitStatusTellsFoundNothingFoundAndABadQuery) {
  AddAndScan();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // a part of standard output
    std::string err;  // a part of standard error
  };
  // The unclosed quote comes from two words that the program joins with a blank, and the caret
  // must stand under the quote itself.
  const std::vector<Case> cases = {
      {{"search", "zurich"}, 0, "1  Lakes\n   " + server_.Url("/zurich") + "\n", ""},
      {{"search", "quick", "-lake"}, 0, "2  Foxes", ""},
      {{"search", "--json", "jump*"}, 0, "\"snippet\": \"the quick brown fox [jumps]\"", ""},
      {{"search", "lake", "--limit", "1"}, 0, "1  Lakes", ""},
      {{"search", "wolf"}, 1, "", ""},
      {{"search", "--json", "wolf"}, 1, "[]", ""},
      {{"search", "\"quick", "fox"}, 2, "", "bad query: this quote is not closed\n  \"quick fox\n  ^\n"},
      {{"search"}, 2, "", "search wants a query"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& arg : c.args) args += " " + arg;
    SCOPED_TRACE(args);
    ProgramRun run = Tarnwick(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty part is found in any text, so "" in a case checks nothing about that stream; for
    // plain "wolf" only the status counts.
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST_F(TarnwickSearchTest, RebuildMakesTheIndexAgainFromTheStoredPagesWithTheirHeaders) {
  AddAndScan();
  ProgramRun rebuild = Tarnwick({"index", "--rebuild"});
  EXPECT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_NE(rebuild.err.find("2 entries: 2 pages indexed"), std::string::npos) << rebuild.err;
  ProgramRun found = Tarnwick({"search", "zurich"});
  EXPECT_EQ(found.status, 0) << found.err;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(IndexFile() + suffix);
  ProgramRun missing = Tarnwick({"search", "fox"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("tarnwick index --rebuild"), std::string::npos) << missing.err;
  EXPECT_EQ(Tarnwick({"index", "--rebuild"}).status, 0);
  EXPECT_EQ(Tarnwick({"search", "fox"}).status, 0);
}

}  // namespace
