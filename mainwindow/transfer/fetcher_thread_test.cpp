#include "mainwindow/transfer/fetcher_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

using testing_support::StagedContent;
using transfer_testing::RawServer;

void NeverAnswer(int socket, const std::atomic<bool>& stopping) {
  transfer_testing::ReadRequestHead(socket, stopping);
  while (transfer_testing::Pause(50, stopping)) {
  }
}

FetchOptions Quick(int jobs) {
  FetchOptions options;
  options.jobs = jobs;
  options.perHost = jobs;
  options.connectTimeout = std::chrono::milliseconds(2000);
  options.stallTimeout = std::chrono::seconds(5);
  options.transferTimeout = std::chrono::seconds(5);
  return options;
}

class FetcherThreadTest : public ::testing::Test {
 protected:
  FetcherThreadTest() : folder_(tree_.Host("C:\\Prog")) {
    http_.server().Get(R"(/page/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("page " + std::string(req.matches[1]), "application/octet-stream");
    });
    http_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("error page", "text/html");
    });
    http_.Run();
  }

  std::string Destination(int page) const { return folder_ + "/Web" + std::to_string(page) + ".html"; }

  // Polls as a scan does until count results came, or a bound passed.
  static std::vector<FetchResult> PollFor(FetcherThread& fetcher, size_t count) {
    std::vector<FetchResult> results;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (results.size() < count && std::chrono::steady_clock::now() < limit) {
      for (FetchResult& result : fetcher.Poll(10)) results.push_back(std::move(result));
    }
    return results;
  }

  size_t StagedBodies() const { return testing_support::StagedBodiesIn(folder_); }

  // Polls until count bodies are staged, or a bound passed.
  void PollUntilStaged(FetcherThread& fetcher, size_t count) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (StagedBodies() < count && std::chrono::steady_clock::now() < limit) fetcher.Poll(10);
  }

  testing_support::TempTree tree_;
  std::string folder_;
  transfer_testing::HttpServer http_;
};

TEST_F(FetcherThreadTest, EveryFetchIsReportedOnceWithItsBody) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    FetcherThread fetcher(Quick(jobs));
    for (int page = 1; page <= 20; ++page) {
      fetcher.Start(page, http_.Url(page == 7 ? "/missing" : "/page/" + std::to_string(page)),
                    Destination(page));
    }
    std::vector<FetchResult> results = PollFor(fetcher, 20);
    std::map<FetchId, int> reports;
    for (FetchResult& result : results) {
      SCOPED_TRACE("fetch " + std::to_string(result.id));
      ++reports[result.id];
      EXPECT_EQ(result.ok, result.id != 7) << result.reason;
      const std::string expected = result.ok ? "page " + std::to_string(result.id) : "";
      EXPECT_EQ(result.ok ? StagedContent(result.body) : result.reason, result.ok ? expected : "HTTP 404");
    }
    EXPECT_EQ(reports.size(), 20u);
    for (const auto& [id, count] : reports) EXPECT_EQ(count, 1) << "fetch " << id;
    EXPECT_TRUE(fetcher.Poll(0).empty());
    EXPECT_EQ(fetcher.RunningCount(), 0);
    EXPECT_GT(fetcher.BytesReceived(), 0);
  }
}

// A scan that stops must find nothing under way once CancelAll returns, and no body
// left of what was under way.
TEST_F(FetcherThreadTest, CancelAllHasEndedEveryFetchWhenItReturns) {
  RawServer silent(NeverAnswer);
  FetcherThread fetcher(Quick(2));
  for (int page = 1; page <= 3; ++page) fetcher.Start(page, silent.Url("/"), Destination(page));
  PollUntilStaged(fetcher, 2);
  EXPECT_EQ(StagedBodies(), 2u) << "two bodies under way, one queued";
  fetcher.CancelAll();
  EXPECT_EQ(StagedBodies(), 0u);
  std::vector<FetchResult> results = fetcher.Poll(0);
  ASSERT_EQ(results.size(), 3u);
  for (const FetchResult& result : results) EXPECT_EQ(result.reason, "cancelled");
}

TEST_F(FetcherThreadTest, CancellingOneFetchLeavesTheOthersRunning) {
  RawServer silent(NeverAnswer);
  FetcherThread fetcher(Quick(4));
  fetcher.Start(1, silent.Url("/"), Destination(1));
  fetcher.Start(2, silent.Url("/"), Destination(2));
  fetcher.Cancel(1);
  std::vector<FetchResult> results = PollFor(fetcher, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, 1u);
  EXPECT_EQ(results[0].reason, "cancelled");
  // A fetch started while the other still waits on the silent server is not held up.
  fetcher.Start(3, http_.Url("/page/3"), Destination(3));
  results = PollFor(fetcher, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, 3u);
  EXPECT_TRUE(results[0].ok) << results[0].reason;
}

// The wait of a poll under way ends at a command from another thread, not at its end.
TEST_F(FetcherThreadTest, WakeEndsTheFetchersWaitUnderWay) {
  RawServer silent(NeverAnswer);
  Fetcher fetcher(Quick(1));
  fetcher.Start(1, silent.Url("/"), Destination(1));
  EXPECT_TRUE(fetcher.Poll(50).empty());
  std::thread waker([&fetcher] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fetcher.Wake();
  });
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(fetcher.Poll(60'000).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30))
      << "the poll waited out its time";
  waker.join();
}

TEST_F(FetcherThreadTest, DestroyingItEndsTheFetchesAndLeavesNoBody) {
  RawServer silent(NeverAnswer);
  {
    FetcherThread fetcher(Quick(2));
    for (int page = 1; page <= 2; ++page) fetcher.Start(page, silent.Url("/"), Destination(page));
    PollUntilStaged(fetcher, 2);
    EXPECT_EQ(StagedBodies(), 2u);
  }
  EXPECT_EQ(StagedBodies(), 0u);
}

}  // namespace
}  // namespace transfer
