// The tarnwick program from the outside: `tarnwick add` and `tarnwick scan` run as
// processes of their own against HTTP servers on 127.0.0.1, with a drive C: of their
// own; the test reads the files they leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::Lines;
using testing_support::ReadFile;
using transfer_testing::HttpServer;
using transfer_testing::RawServer;

// The time-out a scan gets here, in seconds (ZEL_HTTP_TIMEOUT).
constexpr int kStallSeconds = 1;

std::string TarnwickPath() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return std::string(build ? build : ".") + "/mainwindow/tarnwick";
}

// Every byte value, line ends and a NUL among them.
std::string BinaryPage() {
  std::string page = "<html>\r\n";
  for (int value = 0; value < 256; ++value) page += static_cast<char>(value);
  return page + "\r\n</html>\n";
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;
};

class TarnwickProgramTest : public ::testing::Test {
 protected:
  TarnwickProgramTest() {
    server_.server().Get(R"(/page/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content(PageBody(std::stoi(req.matches[1])), "text/html");
    });
    server_.server().Get(R"(/delay/(\d+)/(\d+))",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           Count(req.path);
                           Enter();
                           std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
                           Leave();
                           res.set_content(PageBody(std::stoi(req.matches[2])), "text/html");
                         });
    server_.server().Get("/binary", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content(BinaryPage(), "application/octet-stream");
    });
    server_.server().Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.status = std::stoi(req.matches[1]);
      res.set_content("<p>error page</p>", "text/html");
    });
    server_.server().Get("/moved", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_redirect("/page/9");
    });
    server_.server().Get("/to-file", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_redirect("file:///etc/passwd");
    });
    server_.Run();
  }

  static std::string PageBody(int n) {
    return "<html><body>page " + std::to_string(n) + "</body></html>\r\n";
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // The most /delay requests the server answered at once.
  int PeakDelayed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(peak_, 0);
  }

  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_[path];
  }

  // Waits, at most the given time, until the servers have seen a request for path.
  bool AwaitRequest(const std::string& path, std::chrono::seconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return counted_.wait_for(lock, bound, [&] { return requests_[path] > 0; });
  }

  void Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[path];
    counted_.notify_all();
  }

  // Runs tarnwick with the drive of this test. When terminateOnceTrue is given, the
  // program gets SIGTERM as soon as it returns (true when what it awaited came about).
  ProgramRun Tarnwick(const std::vector<std::string>& args,
                      const std::function<bool()>& terminateOnceTrue = {}, int stallSeconds = kStallSeconds,
                      const std::map<std::string, std::string>& moreEnv = {}) {
    testing_support::ChildSpec spec;
    spec.argv = {TarnwickPath()};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env = {{"ZEL_DRIVE_C", tree_.driveC()},
                {"ZEL_PROGRAM_DIR", "C:\\Prog"},
                {"ZEL_HTTP_TIMEOUT", std::to_string(stallSeconds)},
                {"ZEL_HTTP_CONNECT_TIMEOUT", "2"},
                {"PATH", "/usr/bin:/bin"}};
    spec.env.insert(moreEnv.begin(), moreEnv.end());
    spec.stdoutPath = tree_.root() + "/stdout";
    spec.stderrPath = tree_.root() + "/stderr";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = testing_support::StartChild(spec);
    if (terminateOnceTrue) {
      EXPECT_TRUE(terminateOnceTrue()) << "the program never reached the state to terminate it in";
      ::kill(pid, SIGTERM);
    }
    ProgramRun run;
    run.status = testing_support::WaitChild(pid);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.out = ReadFile(spec.stdoutPath);
    run.err = ReadFile(spec.stderrPath);
    return run;
  }

  std::string Page(int entry) const { return tree_.Read("C:\\Prog\\Web" + std::to_string(entry) + ".html"); }
  bool PageExists(int entry) const { return tree_.Exists("C:\\Prog\\Web" + std::to_string(entry) + ".html"); }
  std::string LocalCopies() const { return tree_.Read("C:\\Prog\\Local copies"); }
  // The hidden files (transfer bodies) in the program directory.
  std::vector<std::string> HiddenFiles() const {
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Host("C:\\Prog"))) {
      if (entry.path().filename().string().front() == '.') hidden.push_back(entry.path().filename().string());
    }
    return hidden;
  }
  // The STATUS databank, which lies in the program directory here.
  std::string StatusFile() const { return tree_.Read("C:\\Prog\\STATUS"); }

  testing_support::TempTree tree_;

 private:
  void Enter() {
    std::lock_guard<std::mutex> lock(mutex_);
    peak_ = std::max(peak_, ++inFlight_);
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    --inFlight_;
  }

  HttpServer server_;
  std::mutex mutex_;
  std::condition_variable counted_;
  std::map<std::string, int> requests_;
  int inFlight_ = 0;
  int peak_ = 0;
};

// Scans run strictly one page at a time (--jobs 1) and with the default jobs.
class TarnwickScanTest : public TarnwickProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  std::vector<std::string> Scan() const {
    if (GetParam() == 0) return {"scan"};
    return {"scan", "--jobs", std::to_string(GetParam())};
  }
};

TEST_P(TarnwickScanTest, AddThenScanStoresEveryPageByteForByte) {
  ProgramRun add = Tarnwick({"add", Url("/page/1"), Url("/binary"), Url("/page/3")});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "3 entries in the address list\n");

  ProgramRun scan = Tarnwick(Scan());
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(Page(1), PageBody(1));
  EXPECT_EQ(Page(2), BinaryPage());
  EXPECT_EQ(Page(3), PageBody(3));
  std::vector<std::string> progress = {
      "[1/3] " + Url("/page/1") + ": stored",
      "[2/3] " + Url("/binary") + ": stored",
      "[3/3] " + Url("/page/3") + ": stored",
      "3 of 3 entries: 3 stored, 0 skipped, 0 failed",
  };
  EXPECT_EQ(Lines(scan.err), progress);
  const std::string list = LocalCopies();
  for (int entry = 1; entry <= 3; ++entry) {
    std::string record =
        "File" + std::to_string(entry) + "=zel:///C:\\Prog\\Web" + std::to_string(entry) + ".html\r\n";
    EXPECT_NE(list.find(record), std::string::npos) << record;
  }
  EXPECT_NE(StatusFile().find("Tarnwick running=No"), std::string::npos);
  EXPECT_NE(StatusFile().find("Tarnwick ID=ZEL Intelligent HTML page indexer v100\r\n"), std::string::npos);
}

TEST_P(TarnwickScanTest, ASecondScanSendsNoRequestForStoredPages) {
  ASSERT_EQ(Tarnwick({"add", Url("/page/1"), Url("/page/2")}).status, 0);
  ASSERT_EQ(Tarnwick(Scan()).status, 0);
  ProgramRun again = Tarnwick(Scan());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Requests("/page/1"), 1);
  EXPECT_EQ(Requests("/page/2"), 1);
  std::vector<std::string> progress = {
      "[1/2] " + Url("/page/1") + ": skipped",
      "[2/2] " + Url("/page/2") + ": skipped",
      "2 of 2 entries: 0 stored, 2 skipped, 0 failed",
  };
  EXPECT_EQ(Lines(again.err), progress);
  EXPECT_EQ(Page(2), PageBody(2));
}

TEST_P(TarnwickScanTest, AFailedFetchLeavesAnEmptyRecordedPageThatTheNextScanFetchesAgain) {
  using namespace transfer_testing;
  RawServer silent([](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    while (Pause(50, stopping)) {
    }
  });
  RawServer resetting([](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'r'));
    Pause(100, stopping);
    ResetOnClose(socket);
  });
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  struct Case {
    const char* what;
    std::string url;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not found", Url("/status/404"), "HTTP 404"},
      {"server error", Url("/status/500"), "HTTP 500"},
      {"reset mid-body", resetting.Url("/page"), "connection reset"},
      {"redirect to a file address", Url("/to-file"), "refused scheme file"},
      {"never answers", silent.Url("/page"), "timed out"},
      {"refused connection", refused, "connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(tree_.Host("C:\\"));
    std::filesystem::create_directories(tree_.Host("C:\\Prog"));
    tree_.Write("C:\\Prog\\Web1.html", "<p>an older page, longer than nothing</p>");
    ASSERT_EQ(Tarnwick({"add", c.url}).status, 0);
    for (int scan = 1; scan <= 2; ++scan) {
      SCOPED_TRACE("scan " + std::to_string(scan));
      ProgramRun run = Tarnwick(Scan());
      EXPECT_EQ(run.status, 1) << run.err;
      std::vector<std::string> progress = {"[1/1] " + c.url + ": failed (" + c.reason + ")",
                                           "1 of 1 entries: 0 stored, 0 skipped, 1 failed"};
      EXPECT_EQ(Lines(run.err), progress);
      EXPECT_TRUE(PageExists(1));
      EXPECT_EQ(Page(1), "");  // never the error page, never the older page
      // Recorded at every scan, as a fetched page is: the empty file marks it for the next.
      std::string records;
      for (int n = 1; n <= scan; ++n)
        records += "File" + std::to_string(n) + "=zel:///C:\\Prog\\Web1.html\r\n";
      EXPECT_NE(LocalCopies().find(records), std::string::npos) << LocalCopies();
      EXPECT_LT(run.seconds, 10 * kStallSeconds) << "a fetch outlived its time-out";
    }
  }
}

TEST_P(TarnwickScanTest, ARedirectToAnotherPathStoresThePageItLeadsTo) {
  ASSERT_EQ(Tarnwick({"add", Url("/moved")}).status, 0);
  ProgramRun scan = Tarnwick(Scan());
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(Page(1), PageBody(9));
  EXPECT_EQ(Requests("/moved"), 1);
  EXPECT_EQ(Requests("/page/9"), 1);
}

TEST_P(TarnwickScanTest, AddStoresResourceAddressesAndCountsTheWholeList) {
  ASSERT_EQ(Tarnwick({"add", Url("/page/1") + "," + Url("/page/2")}).status, 0);
  tree_.Write("C:\\Prog\\page.html", "<p>a local page</p>");
  ProgramRun add = Tarnwick({"add", "--local", "C:\\Prog\\page.html"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "3 entries in the address list\n");
  std::string list = tree_.Read("C:\\Prog\\URL list");
  EXPECT_NE(list.find("File3=zel:///C:\\Prog\\page.html\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("Number of entries=3\r\n"), std::string::npos) << list;
  // A scan takes the resource address as its address, and no HTTP client fetches it.
  ProgramRun scan = Tarnwick(Scan());
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(Lines(scan.err).at(2).rfind("[3/3] zel:///C:\\Prog\\page.html: failed (", 0), 0u) << scan.err;
}

TEST_P(TarnwickScanTest, ATerminatedScanUnregistersTheProgram) {
  using namespace transfer_testing;
  RawServer silent([this](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    Count("/silent");
    while (Pause(50, stopping)) {
    }
  });
  ASSERT_EQ(Tarnwick({"add", silent.Url("/a"), Url("/page/2")}).status, 0);
  // The fetch would wait 30 seconds for the silent server; the signal comes once the
  // scan is under way: the silent server holds the first page and, with more than one
  // job, the second page was fetched ahead of its turn.
  ProgramRun scan = Tarnwick(
      Scan(),
      [&] {
        constexpr std::chrono::seconds kBound(20);
        return AwaitRequest("/silent", kBound) && (GetParam() == 1 || AwaitRequest("/page/2", kBound));
      },
      30);
  EXPECT_EQ(scan.status, 143) << scan.err;
  EXPECT_NE(StatusFile().find("Tarnwick running=No"), std::string::npos);
  EXPECT_FALSE(PageExists(2));
  // With more than one job the second page was fetched ahead of its turn, which never came.
  EXPECT_EQ(Requests("/page/2"), GetParam() == 1 ? 0 : 1);
  EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
}

TEST_F(TarnwickProgramTest, AScanCountThatCannotBeReadIsToldAndEndsTheScanWithStatus1) {
  ASSERT_EQ(Tarnwick({"add", Url("/page/1")}).status, 0);
  std::string list = tree_.Read("C:\\Prog\\URL list");
  const std::string count = "Number of entries=1\r\n";
  ASSERT_NE(list.find(count), std::string::npos) << list;
  list.replace(list.find(count), count.size(), "Number of entries=99999999999\r\n");
  tree_.Write("C:\\Prog\\URL list", list);
  ProgramRun scan = Tarnwick({"scan"});
  EXPECT_EQ(scan.status, 1) << scan.err;
  EXPECT_NE(scan.err.find("The scan count cannot be read: \"Number of entries\" of the address list holds "
                          "[99999999999]. Nothing was scanned.\n"),
            std::string::npos)
      << scan.err;
  EXPECT_EQ(Requests("/page/1"), 0);
  EXPECT_FALSE(PageExists(1));
}

TEST_F(TarnwickProgramTest, EightJobsLeaveTheSameFilesRecordsAndProgressAsOne) {
  // A scan of the empty list makes "Local copies", so both scans below start from the
  // same one, creation time and all; it fails, having nothing to scan.
  ASSERT_EQ(Tarnwick({"scan"}).status, 1);
  // Later pages answer sooner, so with several jobs the transfers end out of order.
  std::vector<std::string> add = {"add"};
  for (int n = 1; n <= 12; ++n)
    add.push_back(Url("/delay/" + std::to_string((12 - n) * 20) + "/" + std::to_string(n)));
  add.insert(add.begin() + 4, Url("/status/404"));
  add.insert(add.begin() + 8, Url("/binary"));
  ASSERT_EQ(Tarnwick(add).status, 0);
  const std::string start = tree_.root() + "/start";
  std::filesystem::copy(tree_.driveC(), start, std::filesystem::copy_options::recursive);

  auto scanWith = [&](const std::string& jobs) {
    std::filesystem::remove_all(tree_.driveC());
    std::filesystem::copy(start, tree_.driveC(), std::filesystem::copy_options::recursive);
    ProgramRun run = Tarnwick({"scan", "--jobs", jobs});
    EXPECT_EQ(run.status, 1) << run.err;
    // The program directory byte for byte, but for the STATUS databank, whose login
    // time moves on, and the search index, which holds the page files' stamps; and the
    // progress lines.
    std::map<std::string, std::string> seen = {{"(progress)", run.err}};
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Host("C:\\Prog"))) {
      std::string name = entry.path().filename().string();
      if (name != "STATUS" && !name.starts_with("Search index.db"))
        seen[name] = ReadFile(entry.path().string());
    }
    return seen;
  };
  std::map<std::string, std::string> one = scanWith("1");
  EXPECT_EQ(PeakDelayed(), 1);
  std::map<std::string, std::string> eight = scanWith("8");
  EXPECT_GE(PeakDelayed(), 2) << "the transfers ran one at a time";
  EXPECT_EQ(eight, one);
  EXPECT_EQ(one["Web1.html"], PageBody(1));
  EXPECT_EQ(one["Web4.html"], "");
  EXPECT_EQ(one["Web8.html"], BinaryPage());
  EXPECT_EQ(one["Web14.html"], PageBody(12));
  EXPECT_NE(one["Local copies"].find("File14=zel:///C:\\Prog\\Web14.html\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Jobs, TarnwickScanTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("defaultJobs")
                                                  : "jobs" + std::to_string(info.param);
                         });

// Nothing answers on display 55 here; Qt would abort there with status 134.
TEST_F(TarnwickProgramTest, ADisplayThatCannotBeReachedGivesOneLineAndStatus1) {
  const std::vector<std::map<std::string, std::string>> displays = {
      {{"DISPLAY", ":55"}},
      {{"DISPLAY", ":55"}, {"QT_QPA_PLATFORM", "xcb"}},
      {{"DISPLAY", "127.0.0.1:55"}},
  };
  for (const auto& env : displays) {
    SCOPED_TRACE(env.at("DISPLAY") + (env.count("QT_QPA_PLATFORM") ? " xcb" : ""));
    ProgramRun run = Tarnwick({}, {}, kStallSeconds, env);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnwick: cannot reach the display " + env.at("DISPLAY") +
                           "; `tarnwick scan` scans without one\n");
    EXPECT_EQ(run.out, "");
    // It never started: nothing registered.
    EXPECT_EQ(StatusFile(), "");
  }
}

TEST_F(TarnwickProgramTest, WrongCommandsGetTheUsageAndStatus2) {
  const std::vector<std::vector<std::string>> wrong = {
      {"sacn"}, {"--bogus"}, {"add"}, {"scan", "--jobs", "0"}};
  for (const auto& args : wrong) {
    ProgramRun run = Tarnwick(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_NE(run.err.find("usage: tarnwick"), std::string::npos) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
  }
  ProgramRun help = Tarnwick({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tarnwick", 0), 0u);
  ProgramRun version = Tarnwick({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tarnwick ", 0), 0u);
}

}  // namespace
