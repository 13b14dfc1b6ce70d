// Retries and the pace at which a host is asked, on a clock that the test moves: a
// wait of minutes passes at once, and whether a request waited is seen exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "mainwindow/transfer/fetcher.h"
#include "mainwindow/transfer/test_servers.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

using transfer_testing::HttpServer;
using transfer_testing::RawServer;

// Well above zero, the value at which a new request's notBefore and a new host's nextStart begin,
// so a first request is due at once.
constexpr double kStart = 1000;  // the clock's reading when a test begins

// libcurl measures these bounds in real time, whatever the test's clock reads, so they are kept
// short. Retries and wait stay at their defaults of 0; a test that needs them sets them itself.
FetchOptions QuickFailures() {
  FetchOptions options;
  options.connectTimeout = std::chrono::milliseconds(2000);
  options.stallTimeout = std::chrono::seconds(1);
  options.transferTimeout = std::chrono::seconds(2);
  return options;
}

// A server whose /fail/ID/STATUS/TIMES answers STATUS to the first TIMES requests of
// that path, then the page; /page always answers. It counts requests per path.
class CountingServer {
 public:
  explicit CountingServer(std::string retryAfter = "") : retryAfter_(std::move(retryAfter)) {
    http_.server().Get(R"(/fail/\w+/(\d+)/(\d+))",
                       [this](const httplib::Request& req, httplib::Response& res) {
                         // Count includes the request at hand: with TIMES 2, requests 1 and 2 get
                         // STATUS and the third gets the page. The ID part is not captured, so
                         // matches[1] is the status and matches[2] the number of failures.
                         if (Count(req.path) <= std::stoi(req.matches[2])) {
                           res.status = std::stoi(req.matches[1]);
                           if (!retryAfter_.empty()) res.set_header("Retry-After", retryAfter_);
                           if (!date_.empty()) res.set_header("Date", date_);
                         }
                         res.set_content("the page", "text/plain");
                       });
    http_.server().Get(R"(/page/\w+)", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content("the page", "text/plain");
    });
    http_.Run();
  }

  std::string Url(const std::string& path) const { return http_.Url(path); }
  // Asking for a path that was never requested adds an entry of 0, which leaves the sum in
  // AllRequests unchanged.
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_[path];
  }
  int AllRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    int all = 0;
    for (const auto& [path, count] : requests_) all += count;
    return all;
  }
  // Call it before the first request: the handler reads date_ without taking the mutex, which
  // guards only the counts.
  void SetDate(std::string date) { date_ = std::move(date); }

 private:
  // Counts and reads under one lock, so that requests handled at the same time each get a number
  // of their own.
  int Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++requests_[path];
  }

  std::string retryAfter_;
  std::string date_;
  HttpServer http_;
  std::mutex mutex_;
  std::map<std::string, int> requests_;
};

class FetcherPacingTest : public ::testing::Test {
 protected:
  FetcherPacingTest() : folder_(tree_.Host("C:\\Prog")) { tree_.host().elapsed = kStart; }

  std::string Destination(int page) const { return folder_ + "/Web" + std::to_string(page) + ".html"; }

  // Moves the clock to kStart + seconds.
  void ClockAt(double seconds) { tree_.host().elapsed = kStart + seconds; }

  // Polls for a while of real time with the clock held, gathering what ended: long
  // enough for a due request to reach a server on this machine.
  std::vector<FetchResult> PollAWhile(Fetcher& fetcher, int millis = 300) {
    // Runs for the whole time even once something has ended, so a request sent too early or once
    // too often still shows in the server's counts.
    std::vector<FetchResult> results;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < until) {
      for (FetchResult& result : fetcher.Poll(10)) results.push_back(std::move(result));
    }
    return results;
  }

  // Polls until every fetch has ended, a second of the clock passing with each poll.
  std::vector<FetchResult> PollUntilIdle(Fetcher& fetcher) {
    std::vector<FetchResult> results;
    // A limit in real time, as the test's clock moves with every poll: a fetch that hangs fails
    // the check below instead of blocking the test run.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fetcher.Idle() && std::chrono::steady_clock::now() < limit) {
      tree_.host().elapsed = *tree_.host().elapsed + 1;
      for (FetchResult& result : fetcher.Poll(10)) results.push_back(std::move(result));
    }
    EXPECT_TRUE(fetcher.Idle()) << "a fetch did not end";
    return results;
  }

  // Declared before folder_, whose initialiser in the constructor already uses it.
  testing_support::TempTree tree_;
  std::string folder_;
};

// For a status that is tried again, requests is the smaller of failures and retries, plus one; for
// the others it is 1 however many retries are allowed.
struct RetryCase {
  int status;
  int failures;  // answers of status before the page
  int retries;
  int requests;
  const char* reason;  // empty when the page came
};

TEST_F(FetcherPacingTest, TransientFailuresAreTriedAgainAndOthersAreNot) {
  // The first two cases sit on either side of the bound: with 2 retries, two failures still end in
  // the page and three do not. Nine failures outlast the retries of any case here.
  const RetryCase cases[] = {
      {503, 2, 2, 3, ""},         {503, 3, 2, 3, "HTTP 503"}, {503, 9, 0, 1, "HTTP 503"},
      {500, 1, 1, 2, ""},         {408, 9, 1, 2, "HTTP 408"}, {429, 9, 1, 2, "HTTP 429"},
      {500, 9, 1, 2, "HTTP 500"}, {502, 9, 1, 2, "HTTP 502"}, {504, 9, 1, 2, "HTTP 504"},
      {404, 9, 3, 1, "HTTP 404"}, {400, 9, 3, 1, "HTTP 400"}, {403, 9, 3, 1, "HTTP 403"},
      {410, 9, 3, 1, "HTTP 410"}, {501, 9, 3, 1, "HTTP 501"},
  };
  CountingServer server;
  int id = 0;
  for (const RetryCase& c : cases) {
    // The running id gives each case its own path, such as /fail/1/503/2 for the first, so the
    // shared server counts each case separately.
    std::string path =
        "/fail/" + std::to_string(++id) + "/" + std::to_string(c.status) + "/" + std::to_string(c.failures);
    SCOPED_TRACE(path + " with " + std::to_string(c.retries) + " retries");
    FetchOptions options = QuickFailures();
    options.retries = c.retries;
    // A new fetcher for each case, because one that has seen a 429 or 503 keeps its slower pace
    // for that host.
    Fetcher fetcher(options);
    fetcher.Start(1, server.Url(path), Destination(1));
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].reason, c.reason);
    EXPECT_EQ(results[0].ok, std::string(c.reason).empty());
    EXPECT_EQ(server.Requests(path), c.requests);
  }
}

struct ConnectionCase {
  const char* what;
  RawServer::Behaviour behaviour;
  const char* reason;
};

TEST_F(FetcherPacingTest, BrokenConnectionsAreTriedAgain) {
  using namespace transfer_testing;
  auto resets = [](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    ResetOnClose(socket);
  };
  // Holds the connection open without a word, so that only the fetch's own time bounds can end it.
  auto silent = [](int socket, const std::atomic<bool>& stopping) {
    ReadRequestHead(socket, stopping);
    while (Pause(50, stopping)) {
    }
  };
  const ConnectionCase cases[] = {{"resets", resets, "connection reset"},
                                  {"never answers", silent, "timed out"}};
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the server, whose behaviour counts into it by reference from outside the
    // test's thread.
    std::atomic<int> connections{0};
    RawServer server([&](int socket, const std::atomic<bool>& stopping) {
      ++connections;
      c.behaviour(socket, stopping);
    });
    FetchOptions options = QuickFailures();
    options.retries = 2;
    Fetcher fetcher(options);
    fetcher.Start(1, server.Url("/"), Destination(1));
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].reason, c.reason);
    // The first try and the 2 retries, each on a new connection.
    EXPECT_EQ(connections.load(), 3);
  }
}

struct WaitCase {
  const char* what;
  int status;
  std::string retryAfter;
  std::string date;
  double wait;  // seconds of the clock before the retry
};

TEST_F(FetcherPacingTest, ARetryWaitsAsTheServerAskedUpToABound) {
  // Without a Retry-After the wait is firstBackoff, 1 s. The 86400 s asked for are cut to
  // maxRetryAfter, 120 s. The date form is measured against the server's own Date header, 18:00:45
  // less 18:00:00, so the result does not depend on this machine's calendar.
  const WaitCase cases[] = {
      {"first backoff", 500, "", "", 1},
      {"Retry-After in seconds", 503, "30", "", 30},
      {"Retry-After past the bound", 429, "86400", "", 120},
      {"Retry-After as a date", 503, "Sun, 13 Dec 2026 18:00:45 GMT", "Sun, 13 Dec 2026 18:00:00 GMT", 45},
  };
  int id = 0;
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CountingServer server(c.retryAfter);
    server.SetDate(c.date);
    ClockAt(0);
    std::string path = "/fail/" + std::to_string(++id) + "/" + std::to_string(c.status) + "/1";
    FetchOptions options = QuickFailures();
    options.retries = 1;
    Fetcher fetcher(options);
    fetcher.Start(1, server.Url(path), Destination(1));
    // The clock stands still while the first try fails, so the retry falls due at exactly kStart +
    // c.wait.
    EXPECT_TRUE(PollAWhile(fetcher).empty());
    EXPECT_EQ(server.Requests(path), 1);
    ClockAt(c.wait - 0.1);
    EXPECT_TRUE(PollAWhile(fetcher).empty());
    EXPECT_EQ(server.Requests(path), 1) << "asked again too early";
    // A request is due when its time equals the clock's, so the exact moment is enough. The longer
    // poll that follows leaves time for the retry to finish too.
    ClockAt(c.wait);
    std::vector<FetchResult> results = PollAWhile(fetcher, 1000);
    EXPECT_EQ(server.Requests(path), 2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].reason;
  }
}

TEST_F(FetcherPacingTest, WaitSpacesTheRequestsToOneHost) {
  CountingServer server;
  FetchOptions options = QuickFailures();
  // Only this gap holds the pages back, since the default bounds would let all three run at once.
  // Each launch moves the host's next start 10 s on, which stops the second page within the same
  // pass over the queue.
  options.wait = std::chrono::seconds(10);
  Fetcher fetcher(options);
  for (int page = 1; page <= 3; ++page) {
    fetcher.Start(page, server.Url("/page/" + std::to_string(page)), Destination(page));
  }
  for (int step = 0; step < 3; ++step) {
    ClockAt(10 * step);
    std::vector<FetchResult> results = PollAWhile(fetcher, 500);
    EXPECT_EQ(server.AllRequests(), step + 1) << "at " << 10 * step << " s";
    ASSERT_EQ(results.size(), 1u);
    ClockAt(10 * step + 9.9);
    EXPECT_TRUE(PollAWhile(fetcher, 100).empty());
  }
}

TEST_F(FetcherPacingTest, AHostThatSaysItIsOverloadedIsAskedGentlyAndOthersAsBefore) {
  CountingServer overloaded;
  CountingServer other;
  FetchOptions options = QuickFailures();
  Fetcher fetcher(options);
  // With no retries the 429 is reported at once, yet it still slows the host: one request at a
  // time, 1 s apart, the next not before second 1.
  fetcher.Start(1, overloaded.Url("/fail/x/429/1"), Destination(1));
  ASSERT_EQ(PollAWhile(fetcher).size(), 1u);
  for (int page = 2; page <= 4; ++page) {
    fetcher.Start(page, overloaded.Url("/page/" + std::to_string(page)), Destination(page));
    // The other server differs only in its port, which is enough for a pace of its own. Adding 10
    // keeps ids and destinations apart.
    fetcher.Start(page + 10, other.Url("/page/" + std::to_string(page)), Destination(page + 10));
  }
  PollAWhile(fetcher, 500);
  EXPECT_EQ(other.AllRequests(), 3) << "the other host waited too";
  EXPECT_EQ(overloaded.AllRequests(), 1) << "asked again before its pause";
  for (int second = 1; second <= 3; ++second) {
    ClockAt(second);
    PollAWhile(fetcher, 500);
    // The 429 answer counts as the first request, so second 1 brings the total to 2 and second 3
    // to 4, when the last page has been asked for.
    EXPECT_EQ(overloaded.AllRequests(), 1 + second) << "one request a second, at " << second << " s";
  }
  PollUntilIdle(fetcher);
}

}  // namespace
}  // namespace transfer
