/*
 * Runs Inet against a local HTTP server whose pages take about 100 ms, and checks the results, the
 * request counts and the files left in the destination folder. The fixture counts requests per
 * path on the server side, which shows whether a prefetched page was asked for twice. Several
 * tests act from inside the events hook, since that is where test code gets to run while OpenURL
 * waits.
 */
#include "mainwindow/transfer/inet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class InetTest : public ::testing::Test {
 protected:
  InetTest() : folder_(tree_.Host("C:\\Prog")) {
    http_.server().Get(R"(/page(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      res.set_content("body of page " + std::string(req.matches[1]), "text/html");
    });
    http_.server().Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.status = 404;
    });
    http_.Run();
  }

  std::string Destination(int page) const { return folder_ + "/Web" + std::to_string(page) + ".html"; }

  // The handlers run on the server's threads while the test reads the counts on its own, so both
  // sides go through mutex_.
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[path];
  }

  std::map<std::string, int> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempTree tree_;
  std::string folder_;
  transfer_testing::HttpServer http_;
  std::mutex mutex_;
  std::map<std::string, int> requests_;
};

TEST_F(InetTest, OpenURLFetchesTheAddressSetWhileEventsRun) {
  int eventRounds = 0;
  bool executingDuringEvents = true;
  // The hook must exist before the Inet it calls, so it reaches the object through this pointer,
  // which is set before the first OpenURL.
  Inet* control = nullptr;
  Inet inet({}, [&] {
    ++eventRounds;
    executingDuringEvents = executingDuringEvents && control->StillExecuting();
  });
  control = &inet;
  inet.SetURL(http_.Url("/page1"));
  EXPECT_EQ(inet.URL(), http_.Url("/page1"));
  EXPECT_FALSE(inet.StillExecuting());

  FetchResult result = inet.OpenURL(Destination(1));

  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(ReadHostFile(result.bodyPath), "body of page 1");
  EXPECT_EQ(result.bytes, 14);
  // The page answers after 100 ms and a poll is given 10 ms, so the hook gets turns before the
  // body is there.
  EXPECT_GT(eventRounds, 0);
  EXPECT_TRUE(executingDuringEvents);
  EXPECT_FALSE(inet.StillExecuting());
}

TEST_F(InetTest, AFailedFetchHandsBackItsReasonAndNoFile) {
  Inet inet;
  inet.SetURL(http_.Url("/missing"));
  FetchResult result = inet.OpenURL(Destination(1));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "HTTP 404");
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(InetTest, ASecondOpenURLWhileOneRunsIsRefused) {
  FetchResult nested;
  Inet* control = nullptr;
  Inet inet({}, [&] {
    // The refusal fills in the reason, so the nested call is made in the first event round only.
    if (nested.reason.empty()) nested = control->OpenURL(Destination(2));
  });
  control = &inet;
  inet.SetURL(http_.Url("/page1"));
  FetchResult outer = inet.OpenURL(Destination(1));
  EXPECT_TRUE(outer.ok) << outer.reason;
  EXPECT_FALSE(nested.ok);
  EXPECT_EQ(nested.reason, "still executing");
  EXPECT_EQ(Requests()["/page1"], 1);
}

TEST_F(InetTest, CancelDuringEventsEndsTheFetchWithoutAFile) {
  // Reads the request and then stays silent until the server stops, so the fetch is still waiting
  // when the fifth event round cancels it.
  transfer_testing::RawServer silent([](int socket, const std::atomic<bool>& stopping) {
    transfer_testing::ReadRequestHead(socket, stopping);
    while (transfer_testing::Pause(50, stopping)) {
    }
  });
  int eventRounds = 0;
  Inet* control = nullptr;
  Inet inet({}, [&] {
    if (++eventRounds == 5) control->Cancel();
  });
  control = &inet;
  inet.SetURL(silent.Url("/"));
  FetchResult result = inet.OpenURL(Destination(1));
  EXPECT_EQ(result.reason, "cancelled");
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(InetTest, PrefetchedPagesAreTakenOverWithoutASecondRequest) {
  {
    FetchOptions options;
    options.jobs = 3;
    Inet inet(options);
    for (int page = 2; page <= 4; ++page) {
      inet.Prefetch(http_.Url("/page" + std::to_string(page)), Destination(page));
    }
    // Page 1 was not prefetched and starts here, pages 2 and 3 are taken over, and page 4 stays
    // unclaimed for the destructor to discard.
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      inet.SetURL(http_.Url("/page" + std::to_string(page)));
      FetchResult result = inet.OpenURL(Destination(page));
      ASSERT_TRUE(result.ok) << result.reason;
      EXPECT_EQ(ReadHostFile(result.bodyPath), "body of page " + std::to_string(page));
      // The body lies under a hidden name until it is moved; afterwards FolderEntries lists just
      // the final names unless something was left behind.
      std::filesystem::rename(result.bodyPath, Destination(page));
    }
  }
  std::map<std::string, int> expectedRequests{{"/page1", 1}, {"/page2", 1}, {"/page3", 1}};
  std::map<std::string, int> requests = Requests();
  // The control may be destroyed before page 4's fetch reaches the server, so zero or one request
  // is accepted; erasing the entry leaves the pages whose counts are exact.
  EXPECT_LE(requests.erase("/page4"), 1u) << "page 4 was prefetched, never taken over";
  EXPECT_EQ(requests, expectedRequests);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Web1.html", "Web2.html", "Web3.html"}))
      << "the body of page 4 is gone with the control";
}

}  // namespace
}  // namespace transfer
