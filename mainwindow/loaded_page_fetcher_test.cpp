/*
 * Checks that LoadedPageFetcher calls its loader at the first fetch and at most once, whether the
 * load succeeds or fails. The loaders count their calls in a Loads, and the fetcher they make logs
 * into the same object, so a test can still read both although LoadedPageFetcher owns the fetcher.
 * Each Loads is declared before the fetcher that refers to it and so outlives it.
 */
#include "mainwindow/loaded_page_fetcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Window::FetchResult;
using Window::LoadedPageFetcher;
using Window::PageFetcher;

// Tells what the scan asked of it; each fetch started ends ok at the next poll.
class RecordingFetcher : public PageFetcher {
 public:
  explicit RecordingFetcher(std::vector<std::string>& calls) : calls_(calls) {}
  void Start(Window::FetchId id, const std::string& url, const std::string&) override {
    calls_.push_back("start " + url);
    FetchResult result;
    result.id = id;
    result.ok = true;
    ended_.push_back(std::move(result));
  }
  // The exchange leaves the list empty, so a result is handed out once and no longer counts as
  // running.
  std::vector<FetchResult> Poll(int) override { return std::exchange(ended_, {}); }
  void CancelAll() override { calls_.push_back("cancel all"); }
  Activity CurrentActivity() const override { return {static_cast<int>(ended_.size()), 10}; }

 private:
  std::vector<std::string>& calls_;
  std::vector<FetchResult> ended_;
};

struct Loads {
  int count = 0;
  std::vector<std::string> calls;
};

LoadedPageFetcher::Loader Succeeding(Loads& loads) {
  return [&loads](std::string&) {
    ++loads.count;
    return std::make_unique<RecordingFetcher>(loads.calls);
  };
}

LoadedPageFetcher::Loader Failing(Loads& loads, std::string why) {
  // why is copied into the closure, since the loader runs after this function has returned; loads
  // stays a reference so that the test sees the count.
  return [&loads, why](std::string& error) -> std::unique_ptr<PageFetcher> {
    ++loads.count;
    error = why;
    return nullptr;
  };
}

TEST(LoadedPageFetcherTest, NothingIsLoadedUntilTheFirstFetch) {
  Loads loads;
  LoadedPageFetcher fetcher(Succeeding(loads));
  EXPECT_TRUE(fetcher.Poll(0).empty());
  // Cancelling with no fetch started must not call the loader either.
  fetcher.Cancel(1);
  fetcher.CancelAll();
  EXPECT_EQ(fetcher.CurrentActivity().running, 0);
  EXPECT_EQ(loads.count, 0);
  EXPECT_TRUE(loads.calls.empty());
}

TEST(LoadedPageFetcherTest, LoadsOnceAndHandsEverythingOn) {
  Loads loads;
  LoadedPageFetcher fetcher(Succeeding(loads));
  fetcher.Start(1, "http://a.test/", "/pages/1");
  fetcher.StartConditional(2, "http://b.test/", "/pages/2", {});
  // Asked before the poll: the recording fetcher counts a fetch as running until Poll hands out
  // its result.
  EXPECT_EQ(fetcher.CurrentActivity().running, 2);
  std::vector<FetchResult> ended = fetcher.Poll(0);
  fetcher.CancelAll();
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_TRUE(ended[0].ok && ended[1].ok);
  EXPECT_EQ(loads.count, 1);
  // The conditional start is logged as a plain one, as RecordingFetcher overrides Start alone.
  EXPECT_EQ(loads.calls,
            (std::vector<std::string>{"start http://a.test/", "start http://b.test/", "cancel all"}));
}

TEST(LoadedPageFetcherTest, WhenTheTransfersCannotLoadEveryFetchFailsWithWhy) {
  Loads loads;
  LoadedPageFetcher fetcher(Failing(loads, "no tarnwick-transfer.so beside the program"));
  fetcher.Start(1, "http://a.test/", "/pages/1");
  fetcher.StartConditional(2, "http://b.test/", "/pages/2", {});
  std::vector<FetchResult> ended = fetcher.Poll(0);
  ASSERT_EQ(ended.size(), 2u);
  for (size_t i = 0; i < ended.size(); ++i) {
    SCOPED_TRACE(i);
    // Refusals come out in the order of the starts, under the callers' own ids 1 and 2.
    EXPECT_EQ(ended[i].id, i + 1);
    EXPECT_FALSE(ended[i].ok);
    EXPECT_EQ(ended[i].reason, "cannot load the transfers: no tarnwick-transfer.so beside the program");
    EXPECT_FALSE(ended[i].body.ok());
  }
  // The two refusals were handed out above and must not come again; the later start adds just its
  // own.
  EXPECT_TRUE(fetcher.Poll(0).empty());
  fetcher.Start(3, "http://c.test/", "/pages/3");
  EXPECT_EQ(fetcher.Poll(0).size(), 1u);
  // One try: a module that failed once is not loaded again for every page.
  EXPECT_EQ(loads.count, 1);
}

}  // namespace
