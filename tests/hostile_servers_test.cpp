// `tarnwick scan` against servers on 127.0.0.1 that try to hold it or fill its memory:
// each hostile page must end as a failed fetch within its bound, with the scan's memory
// flat, and the good page listed after it must still be stored.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

using namespace transfer_testing;

constexpr int64_t kMiB = 1 << 20;
// The bounds the scans get here: far below the defaults, so every case ends in seconds.
constexpr int64_t kBodyBound = 256 * kMiB;
constexpr int kStallSeconds = 1;
constexpr int kTransferSeconds = 3;
// Streams far past the body bound: the bound, not the server, must end them.
constexpr int64_t kSeveralGigabytes = int64_t{4} << 30;

const char kGoodPage[] = "<html><body>a good page</body></html>\r\n";

std::string TarnwickPath() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return std::string(build ? build : ".") + "/mainwindow/tarnwick";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ScanRun {
  int status = -1;
  std::string err;
  double seconds = 0;
  int64_t peakRssBytes = 0;
};

class HostileServersTest : public ::testing::Test {
 protected:
  HostileServersTest() {
    http_.server().Get("/good", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kGoodPage, "text/html");
    });
    http_.server().Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("end of chain", "text/plain");
      } else {
        res.set_redirect("/chain/" + std::to_string(left - 1));
      }
    });
    http_.server().Get("/loop",
                       [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    http_.Run();
  }

  std::string Good() const { return http_.Url("/good"); }
  std::string Url(const std::string& path) const { return http_.Url(path); }

  // A fresh drive whose address list holds the addresses, then one scan of it.
  ScanRun Scan(const std::vector<std::string>& addresses) {
    std::filesystem::remove_all(tree_.Host("C:\\"));
    std::filesystem::create_directories(tree_.Host("C:\\Prog"));
    std::vector<std::string> add = {"add"};
    add.insert(add.end(), addresses.begin(), addresses.end());
    EXPECT_EQ(Run(add).status, 0);
    // One try: the bound checked is that of a single fetch.
    return Run({"scan", "--retries", "0"});
  }

  // Another program of the suite may list any bytes as an address. Pages stored
  // before are removed, so both entries are fetched.
  ScanRun ScanListedAddresses(const std::string& first, const std::string& second) {
    for (int entry = 1; entry <= 2; ++entry) {
      std::filesystem::remove(tree_.Host("C:\\Prog\\Web" + std::to_string(entry) + ".html"));
    }
    tree_.Write("C:\\Prog\\URL list", "INTERNAL FLAG = EXISTS!\r\nTDS = 12:00:00 01-01-2026\r\nFile1=" +
                                          first + "\r\nFile2=" + second + "\r\nNumber of entries=2\r\n");
    return Run({"scan"});
  }

  std::string Page(int entry) const { return tree_.Read("C:\\Prog\\Web" + std::to_string(entry) + ".html"); }
  bool PageExists(int entry) const { return tree_.Exists("C:\\Prog\\Web" + std::to_string(entry) + ".html"); }
  std::string LocalCopies() const { return tree_.Read("C:\\Prog\\Local copies"); }

  // Hidden files in the program directory: body files that a fetch left behind.
  std::vector<std::string> HiddenFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Host("C:\\Prog"))) {
      std::string name = entry.path().filename().string();
      if (name.front() == '.') names.push_back(name);
    }
    return names;
  }

 private:
  // Runs tarnwick and takes its exit status and peak memory from wait4.
  ScanRun Run(const std::vector<std::string>& args) {
    testing_support::ChildSpec spec;
    spec.argv = {TarnwickPath()};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env = {{"ZEL_DRIVE_C", tree_.driveC()},
                {"ZEL_PROGRAM_DIR", "C:\\Prog"},
                {"ZEL_HTTP_CONNECT_TIMEOUT", "2"},
                {"ZEL_HTTP_TIMEOUT", std::to_string(kStallSeconds)},
                {"ZEL_HTTP_MAX_TIME", std::to_string(kTransferSeconds)},
                {"ZEL_HTTP_MAX_BODY", std::to_string(kBodyBound)},
                {"PATH", "/usr/bin:/bin"}};
    spec.stderrPath = tree_.root() + "/stderr";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = testing_support::StartChild(spec);
    ScanRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakRssBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
    std::ifstream err(spec.stderrPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
  }

  testing_support::TempTree tree_;
  HttpServer http_;
};

struct HostileCase {
  const char* what;
  RawServer::Behaviour behaviour;  // none: the path is served by the HTTP server
  const char* path;
  const char* reason;
};

TEST_F(HostileServersTest, AHostilePageFailsWithinItsBoundAndTheScanGoesOn) {
  ScanRun baseline = Scan({Good()});
  ASSERT_EQ(baseline.status, 0) << baseline.err;
  std::atomic<int64_t> streamed{0};
  const HostileCase cases[] = {
      {"endless chunked body", EndlessChunks(), "/", "body too large"},
      {"several GB, length not declared", StreamingBody(kSeveralGigabytes, false, &streamed), "/",
       "body too large"},
      {"several GB, length declared", StreamingBody(kSeveralGigabytes, true), "/", "body too large"},
      {"body dripping just fast enough for the stall bound", DrippingBody(100, 50), "/", "timed out"},
      {"headers that never end", EndlessHeaders(50), "/", "timed out"},
      {"a flood of headers", EndlessHeaders(0), "/", "headers too large"},
      {"garbage instead of HTTP", GarbageReply(), "/", "not an HTTP reply"},
      {"50 redirects", nullptr, "/chain/50", "too many redirects"},
      {"a redirect loop", nullptr, "/loop", "too many redirects"},
      {"a redirect without a location",
       FixedReply("HTTP/1.1 302 Found\r\nContent-Length: 9\r\n\r\nredirect!"), "/",
       "redirect without location"},
      {"two different lengths",
       FixedReply("HTTP/1.1 200 OK\r\nContent-Length: 50\r\nContent-Length: 100\r\n\r\n" +
                  std::string(100, 'b')),
       "/", "conflicting Content-Length"},
      {"a header line of 1 MiB",
       FixedReply("HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'h') +
                  "\r\nContent-Length: 2\r\n\r\nok"),
       "/", "headers too large"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<RawServer> raw;
    if (c.behaviour) raw = std::make_unique<RawServer>(c.behaviour);
    const std::string hostile = raw ? raw->Url(c.path) : Url(c.path);
    ScanRun run = Scan({hostile, Good()});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> progress = Lines(run.err);
    for (const std::string& line :
         {"[1/2] " + hostile + ": failed (" + c.reason + ")", "[2/2] " + Good() + ": stored",
          std::string("2 of 2 entries: 1 stored, 0 skipped, 1 failed")}) {
      EXPECT_NE(std::find(progress.begin(), progress.end(), line), progress.end()) << line << "\n" << run.err;
    }
    EXPECT_TRUE(PageExists(1));
    EXPECT_EQ(Page(1), "");
    EXPECT_EQ(Page(2), kGoodPage);
    for (int entry = 1; entry <= 2; ++entry) {
      std::string record = "=zel:///C:\\Prog\\Web" + std::to_string(entry) + ".html\r\n";
      EXPECT_NE(LocalCopies().find(record), std::string::npos) << LocalCopies();
    }
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
    // Generous: only a fetch that outlives its bound comes near it.
    EXPECT_LT(run.seconds, 4 * kTransferSeconds) << "a fetch outlived its bound";
    EXPECT_LT(run.peakRssBytes, baseline.peakRssBytes + 32 * kMiB) << "the body was held in memory";
  }
  // The bound that ZEL_HTTP_MAX_BODY set ended it, and nothing before it.
  EXPECT_GE(streamed.load(), kBodyBound);
  EXPECT_LT(streamed.load(), 2 * kBodyBound);
}

TEST_F(HostileServersTest, ControlCharactersOfAListedAddressReachTheTerminalEscaped) {
  ASSERT_EQ(Scan({Good()}).status, 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  ScanRun run = ScanListedAddresses(refused + "\x1b[2J\x07", Good());
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> progress = Lines(run.err);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress[0].rfind("[1/2] " + refused + "\\x1B[2J\\x07: failed (", 0), 0u) << run.err;
  EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
  })) << "a control character reached the terminal";
  EXPECT_EQ(Page(2), kGoodPage);
}

}  // namespace
