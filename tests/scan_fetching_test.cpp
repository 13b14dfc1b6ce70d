// How `tarnwick scan` asks the servers, seen from servers and a proxy on 127.0.0.1
// that count every request: refreshing stored pages, retries, the pace per host,
// proxies, the User-Agent and compressed replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

using transfer_testing::HttpServer;
using transfer_testing::RawServer;

// Validators of /date, compared as whole strings and not as points in time: version 1 is served
// with the first, any other version with the second.
const char kDateV1[] = "Sat, 12 Dec 2026 10:00:00 GMT";
const char kDateV2[] = "Sun, 13 Dec 2026 10:00:00 GMT";

// Without TARNWICK_BUILD_DIR the program is looked for below the working directory, so the test
// must then be started from the build directory.
std::string TarnwickPath() {
  const char* build = std::getenv("TARNWICK_BUILD_DIR");
  return std::string(build ? build : ".") + "/mainwindow/tarnwick";
}

// Reads in binary, so line ends come back as stored. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A newline at the end of the text adds no empty last line, and a CR before a newline stays in its
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ProgramRun {
  int status = -1;
  std::string err;
};

// A proxy that answers every request itself, and counts what it was asked.
class CountingProxy {
 public:
  // The handler runs on the server's side while the test thread reads the list, hence the lock
  // around the push. It is released before the reply is sent.
  CountingProxy()
      : server_([this](int socket, const std::atomic<bool>& stopping) {
          std::string head = transfer_testing::ReadRequestHead(socket, stopping);
          {
            std::lock_guard<std::mutex> lock(mutex_);
            requestLines_.push_back(head.substr(0, head.find("\r\n")));
          }
          const std::string body = "from the proxy";
          // A CONNECT is refused, so no tunnel has to be carried: the request line already shows
          // that the proxy was asked. Other requests get a body that no page of the fixture has,
          // which tells the two sources apart.
          transfer_testing::SendAll(socket, head.starts_with("CONNECT")
                                                ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"
                                                : "HTTP/1.1 200 OK\r\nContent-Length: " +
                                                      std::to_string(body.size()) + "\r\n\r\n" + body);
        }) {}

  std::string Url() const { return server_.Url(""); }
  // Hands the lines over and empties the list, so a test case sees just the requests made since
  // the case before it.
  std::vector<std::string> RequestLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(requestLines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> requestLines_;
  // Declared after the mutex and the list its handler uses, so they are built before the server
  // and destroyed after it.
  RawServer server_;
};

class ScanFetchingTest : public ::testing::Test {
 protected:
  ScanFetchingTest() {
    auto& server = server_.server();
    // ETag "vN"; a request naming the current one gets 304.
    server.Get("/etag", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before any decision about the reply, so a 304 or an error counts as a request too.
      Count(req);
      std::string etag = "\"v" + std::to_string(version_.load()) + "\"";
      if (FailIfAsked(res)) return;
      // An absent header reads as an empty string, which cannot equal the quoted tag, so an
      // unconditional request gets the whole page.
      if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
      }
      res.set_header("ETag", etag);
      res.set_content(Body("etag"), "text/html");
    });
    // Last-Modified; a request naming the current date gets 304.
    server.Get("/date", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      std::string date = version_ == 1 ? kDateV1 : kDateV2;
      if (FailIfAsked(res)) return;
      if (req.get_header_value("If-Modified-Since") == date) {
        res.status = 304;
        return;
      }
      res.set_header("Last-Modified", date);
      res.set_content(Body("date"), "text/html");
    });
    // No validators; its body changes with the version.
    server.Get("/plain", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      if (FailIfAsked(res)) return;
      res.set_content(Body("plain"), "text/html");
    });
    // No validators and a body that never changes.
    server.Get("/still", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      if (FailIfAsked(res)) return;
      res.set_content("<p>always the same</p>", "text/html");
    });
    // /busy/ID/N: 503 to the first N requests (with Retry-After: 0), then the page.
    server.Get(R"(/busy/\w+/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      // The count includes the current request: for /busy/b/3 requests 1 to 3 get 503 and a fourth
      // would get the page. Counts are kept per path, so cases need different IDs to start from
      // zero.
      if (Count(req) <= std::stoi(req.matches[1])) {
        res.status = 503;
        // Zero seconds, so that retries do not slow the test down.
        res.set_header("Retry-After", "0");
      }
      res.set_content("<p>busy page</p>", "text/html");
    });
    server.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      res.status = std::stoi(req.matches[1]);
      res.set_content("<p>error page</p>", "text/html");
    });
    server.Get(R"(/delay/\w+)", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Raised and compared under one lock, so the peak is the largest number of handlers that
        // were inside this route at once.
        peak_ = std::max(peak_, ++inFlight_);
      }
      // Sleeps without the lock. Holding it here would keep other handlers from registering, and
      // the peak would stay at 1 however many transfers ran.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --inFlight_;
      }
      res.set_content("<p>slow page</p>", "text/html");
    });
    // Runs after every route is registered, so no request can meet a half-built table.
    server_.Run();
  }

  std::string Body(const std::string& name) const {
    return "<html><body>" + name + " page, version " + std::to_string(version_.load()) + "</body></html>\r\n";
  }

  // True means the error reply is already filled in and the handler must return. A failWith_ of 0
  // means normal replies.
  bool FailIfAsked(httplib::Response& res) {
    if (failWith_ == 0) return false;
    res.status = failWith_;
    res.set_content("<p>error page</p>", "text/html");
    return true;
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Returns how often this path was asked since Requests() last emptied the counts, this request
  // included. The noted headers are those of the latest request, whatever its path.
  int Count(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastHeaders_ = {{"User-Agent", req.get_header_value("User-Agent")},
                    {"Accept-Encoding", req.get_header_value("Accept-Encoding")}};
    return ++requests_[req.path];
  }
  // Requests per path since the last call.
  std::map<std::string, int> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(requests_, {});
  }
  std::string LastHeader(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastHeaders_[name];
  }
  // Resets the peak as it reads it, so call it once per scan, after the scan has ended, and keep
  // the value.
  int Peak() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(peak_, 0);
  }

  ProgramRun Tarnwick(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
    testing_support::ChildSpec spec;
    spec.argv = {TarnwickPath()};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.env = {{"ZEL_DRIVE_C", tree_.driveC()},
                {"ZEL_PROGRAM_DIR", "C:\\Prog"},
                {"ZEL_HTTP_TIMEOUT", "2"},
                {"ZEL_HTTP_CONNECT_TIMEOUT", "2"},
                {"PATH", "/usr/bin:/bin"}};
    // Added to the fixed variables above. The callers here pass proxy variables, whose names do
    // not clash with those.
    spec.env.insert(env.begin(), env.end());
    spec.stderrPath = tree_.root() + "/stderr";
    ProgramRun run;
    // Waits for the exit before the file is read, so the output is complete.
    run.status = testing_support::WaitChild(testing_support::StartChild(spec));
    run.err = ReadFile(spec.stderrPath);
    return run;
  }

  // A drive with nothing stored yet.
  void Fresh() {
    // The address list lies on this drive too, so the next Add numbers its entries from 1 again.
    std::filesystem::remove_all(tree_.Host("C:\\"));
    std::filesystem::create_directories(tree_.Host("C:\\Prog"));
  }

  void Add(const std::vector<std::string>& urls) {
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), urls.begin(), urls.end());
    // A failed ASSERT leaves this function but not the test that called it. The test runs on with
    // the failure recorded.
    ASSERT_EQ(Tarnwick(args).status, 0);
  }

  std::string Page(int entry) const { return tree_.Read("C:\\Prog\\Web" + std::to_string(entry) + ".html"); }
  std::vector<std::string> FilesInProgramDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree_.Host("C:\\Prog")))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting makes two listings comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempTree tree_;
  // Atomic because the test sets these between scans while the server's handlers read them without
  // the lock.
  std::atomic<int> version_{1};
  std::atomic<int> failWith_{0};

 private:
  HttpServer server_;
  std::mutex mutex_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::string> lastHeaders_;
  int inFlight_ = 0;
  int peak_ = 0;
};

// One refresh: the progress lines of its entries, the requests each path got, and
// the pages it leaves.
struct RefreshStep {
  const char* what;
  int version;
  // The HTTP status every page answers with, or 0 for normal replies.
  int failWith;
  std::vector<std::string> outcomes;  // per entry, after the address and ": "
  int status;
};

TEST_F(ScanFetchingTest, RefreshAsksForChangedPagesAndKeepsTheStoredOnes) {
  const std::vector<std::string> paths = {"/etag", "/date", "/plain", "/still"};
  std::vector<std::string> urls;
  for (const std::string& path : paths) urls.push_back(Url(path));
  Add(urls);
  ASSERT_EQ(Tarnwick({"scan"}).status, 0);
  // Throws away the counts of the first scan, so that each step below starts from none.
  Requests();
  const std::vector<std::string> filesOfAPlainScan = FilesInProgramDirectory();
  const std::string unchanged = "unchanged";
  const std::string kept = "failed (HTTP 500), kept the stored copy";
  // The steps share one drive and must stay in this order. Version 3 is never delivered, because
  // its step answers 500; going back to version 2 then has to give "unchanged", which shows that
  // the failed refresh spoiled nothing.
  const RefreshStep steps[] = {
      // A plain scan left no validators: each page is fetched whole and compared.
      {"first refresh", 1, 0, {unchanged, unchanged, unchanged, unchanged}, 0},
      {"nothing changed", 1, 0, {unchanged, unchanged, unchanged, unchanged}, 0},
      {"new versions", 2, 0, {"updated", "updated", "updated", unchanged}, 0},
      {"servers failing", 3, 500, {kept, kept, kept, kept}, 1},
      {"nothing changed again", 2, 0, {unchanged, unchanged, unchanged, unchanged}, 0},
  };
  for (const RefreshStep& step : steps) {
    SCOPED_TRACE(step.what);
    version_ = step.version;
    failWith_ = step.failWith;
    // No retries, so that a path answering 500 is also asked exactly once, as the count below
    // expects.
    ProgramRun run = Tarnwick({"scan", "--refresh", "--retries", "0"});
    EXPECT_EQ(run.status, step.status) << run.err;
    std::vector<std::string> lines = Lines(run.err);
    for (size_t i = 0; i < paths.size(); ++i) {
      std::string line = "[" + std::to_string(i + 1) + "/4] " + urls[i] + ": " + step.outcomes[i];
      // Looked for anywhere in the output: the order in which entries finish is not checked here.
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.err;
    }
    EXPECT_EQ(Requests(),
              (std::map<std::string, int>{{"/etag", 1}, {"/date", 1}, {"/plain", 1}, {"/still", 1}}));
    // A failing step must leave the pages of the last good one, which in this table is version 2,
    // though the step itself sets 3.
    int stored = step.failWith ? 2 : step.version;
    EXPECT_EQ(Page(1), "<html><body>etag page, version " + std::to_string(stored) + "</body></html>\r\n");
    EXPECT_EQ(Page(2), "<html><body>date page, version " + std::to_string(stored) + "</body></html>\r\n");
    EXPECT_EQ(Page(3), "<html><body>plain page, version " + std::to_string(stored) + "</body></html>\r\n");
    EXPECT_EQ(Page(4), "<p>always the same</p>");
  }
  ProgramRun plain = Tarnwick({"scan"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(Requests().empty()) << "a scan without --refresh asked for stored pages";
  std::vector<std::string> files = FilesInProgramDirectory();
  // A refresh may leave this one file more than a plain scan does. If it is absent nothing is
  // erased and the comparison still holds.
  files.erase(std::remove(files.begin(), files.end(), "Page validators.txt"), files.end());
  EXPECT_EQ(files, filesOfAPlainScan) << "a refresh left other files than a scan";
}

TEST_F(ScanFetchingTest, RefreshStoresPagesNotStoredYet) {
  Add({Url("/etag"), Url("/status/404")});
  ProgramRun run = Tarnwick({"scan", "--refresh"});
  EXPECT_EQ(run.status, 1) << run.err;
  // at() throws when there are too few lines, which fails the test instead of reading past the
  // end. Unlike the refresh test above, this one also fixes the order of the lines.
  EXPECT_EQ(Lines(run.err).at(0), "[1/2] " + Url("/etag") + ": stored");
  EXPECT_EQ(Lines(run.err).at(1), "[2/2] " + Url("/status/404") + ": failed (HTTP 404)");
  EXPECT_EQ(Lines(run.err).at(2), "2 of 2 entries: 1 stored, 0 skipped, 1 failed");
  EXPECT_EQ(Page(1), Body("etag"));
  EXPECT_EQ(Page(2), "");
  Requests();
  // The validators of the page stored by the refresh make the next one conditional.
  run = Tarnwick({"scan", "--refresh", "--retries", "0"});
  EXPECT_EQ(Lines(run.err).at(0), "[1/2] " + Url("/etag") + ": unchanged");
  // This summary also counts updated and unchanged pages, which the one of the first refresh, with
  // nothing stored before, does not.
  EXPECT_EQ(Lines(run.err).at(2), "2 of 2 entries: 0 stored, 0 skipped, 0 updated, 1 unchanged, 1 failed");
}

struct RetryCase {
  std::vector<std::string> options;
  std::string path;
  // All requests the path may get, the first try included: at most one more than the retries.
  int requests;
  std::string outcome;
};

TEST_F(ScanFetchingTest, TransientFailuresAreRetriedAndOthersAreNot) {
  // The default is three tries. /busy/a/2 gets 503, 503 and then the page; /busy/b/3 uses up all
  // three on 503. With "--retries 3" the fourth try at /busy/d/3 gets through. A 404 or 403 ends
  // the fetch at once, whatever the option allows.
  const RetryCase cases[] = {
      {{}, "/busy/a/2", 3, "stored"},
      {{}, "/busy/b/3", 3, "failed (HTTP 503)"},
      {{"--retries", "0"}, "/busy/c/1", 1, "failed (HTTP 503)"},
      {{"--retries", "3"}, "/busy/d/3", 4, "stored"},
      {{}, "/status/404", 1, "failed (HTTP 404)"},
      {{"--retries", "5"}, "/status/403", 1, "failed (HTTP 403)"},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.path);
    Fresh();
    Add({Url(c.path)});
    std::vector<std::string> args = {"scan"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun run = Tarnwick(args);
    EXPECT_EQ(Lines(run.err).at(0), "[1/1] " + Url(c.path) + ": " + c.outcome) << run.err;
    EXPECT_EQ(Requests(), (std::map<std::string, int>{{c.path, c.requests}}));
  }
}

TEST_F(ScanFetchingTest, PerHostBoundsTheTransfersToOneHost) {
  const std::pair<std::vector<std::string>, int> cases[] = {{{"--per-host", "1"}, 1},
                                                            {{"--per-host", "3"}, 3}};
  for (const auto& [options, bound] : cases) {
    SCOPED_TRACE(options[1]);
    Fresh();
    std::vector<std::string> urls;
    // Six pages exceed both bounds, so a scan that ignored the option could go over them.
    for (int page = 1; page <= 6; ++page) urls.push_back(Url("/delay/" + std::to_string(page)));
    Add(urls);
    std::vector<std::string> args = {"scan"};
    args.insert(args.end(), options.begin(), options.end());
    ProgramRun run = Tarnwick(args);
    EXPECT_EQ(run.status, 0) << run.err;
    int peak = Peak();
    EXPECT_LE(peak, bound);
    // Asks for 1 at a bound of 1, but for just 2 at a bound of 3: a loaded machine need not bring
    // all three together, yet some overlap must show.
    EXPECT_GE(peak, std::min(bound, 2)) << "transfers ran one at a time";
  }
}

TEST_F(ScanFetchingTest, UserAgentAndCompressionAsAsked) {
  // An empty agent is expected as "", which is what both a missing and an empty header read as.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"scan"}, "Tarnwick page indexer"},
      {{"scan", "--user-agent", "Mozilla/5.0 (compatible; test)"}, "Mozilla/5.0 (compatible; test)"},
      {{"scan", "--user-agent="}, ""},
  };
  for (const auto& [args, agent] : cases) {
    SCOPED_TRACE(args.back());
    Fresh();
    Add({Url("/plain")});
    ProgramRun run = Tarnwick(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LastHeader("User-Agent"), agent);
    // The server compresses text for a client that accepts it; the page is the text.
    EXPECT_NE(LastHeader("Accept-Encoding").find("gzip"), std::string::npos) << LastHeader("Accept-Encoding");
    // Fails if the compressed bytes were stored as they came.
    EXPECT_EQ(Page(1), Body("plain"));
  }
}

struct ProxyCase {
  const char* what;
  std::map<std::string, std::string> env;  // "PROXY" stands for the proxy's address
  bool https;
  bool throughProxy;
};

TEST_F(ScanFetchingTest, ProxiesFromTheEnvironmentAsCurlTakesThem) {
  CountingProxy proxy;
  // Reads what arrives and returns without a reply, so no TLS session comes about and an https
  // fetch fails. The https cases therefore check just what the proxy was asked, and no case checks
  // the exit status.
  RawServer tlsServer([](int socket, const std::atomic<bool>& stopping) {
    transfer_testing::ReadRequestHead(socket, stopping);
  });
  const ProxyCase cases[] = {
      {"no proxy", {}, false, false},
      {"http_proxy", {{"http_proxy", "PROXY"}}, false, true},
      {"http_proxy, host in no_proxy",
       {{"http_proxy", "PROXY"}, {"no_proxy", "localhost,127.0.0.1"}},
       false,
       false},
      {"http_proxy, no_proxy *", {{"http_proxy", "PROXY"}, {"no_proxy", "*"}}, false, false},
      {"HTTP_PROXY is not taken for http", {{"HTTP_PROXY", "PROXY"}}, false, false},
      {"https_proxy is not for http", {{"https_proxy", "PROXY"}}, false, false},
      {"all_proxy", {{"all_proxy", "PROXY"}}, false, true},
      {"https_proxy for https", {{"https_proxy", "PROXY"}}, true, true},
      {"HTTPS_PROXY for https", {{"HTTPS_PROXY", "PROXY"}}, true, true},
      {"https_proxy, host in NO_PROXY", {{"https_proxy", "PROXY"}, {"NO_PROXY", "127.0.0.1"}}, true, false},
  };
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    std::string url = c.https ? "https" + tlsServer.Url("/page").substr(4) : Url("/plain");
    Add({url});
    std::map<std::string, std::string> env;
    // The proxy's address is known only at run time, so the table holds a placeholder that is
    // replaced here.
    for (const auto& [name, value] : c.env) env[name] = value == "PROXY" ? proxy.Url() : value;
    ProgramRun run = Tarnwick({"scan", "--retries", "0"}, env);
    std::vector<std::string> asked = proxy.RequestLines();
    if (c.throughProxy) {
      std::string expected = c.https ? "CONNECT " + url.substr(8, url.find('/', 8) - 8) + " HTTP/1.1"
                                     : "GET " + url + " HTTP/1.1";
      EXPECT_EQ(asked, std::vector<std::string>{expected}) << run.err;
    } else {
      EXPECT_EQ(asked, std::vector<std::string>{}) << run.err;
    }
    if (!c.https) {
      // A proxied fetch must not reach the page's own server at all. The call also empties the
      // counts for the next case; https cases can skip it because they address the other server.
      EXPECT_EQ(Requests(),
                (c.throughProxy ? std::map<std::string, int>{} : std::map<std::string, int>{{"/plain", 1}}));
      EXPECT_EQ(Page(1), c.throughProxy ? "from the proxy" : Body("plain"));
    }
  }
}

}  // namespace
