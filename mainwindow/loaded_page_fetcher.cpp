/*
 * Stands between the scan and a real fetcher obtained from a loader. Both ways of starting a fetch
 * go through Made, which yields the fetcher to hand the call on to, or leaves the reason in
 * loadError_ so that the start becomes a failed result waiting for Poll. Polling, cancelling and
 * asking for activity never call the loader.
 */
#include "mainwindow/loaded_page_fetcher.h"

#include <utility>

namespace Window {

PageFetcher* LoadedPageFetcher::Made() {
  if (!fetcher_ && loadError_.empty()) {
    std::string error;
    fetcher_ = load_(error);
    // A non-empty loadError_ marks the try as spent, so a loader that gives no reason still needs
    // a text here, or the next start would load again.
    if (!fetcher_) loadError_ = error.empty() ? std::string("unknown error") : error;
  }
  return fetcher_.get();
}

void LoadedPageFetcher::Refuse(FetchId id) {
  FetchResult result;
  result.id = id;
  result.reason = "cannot load the transfers: " + loadError_;
  refused_.push_back(std::move(result));
}

void LoadedPageFetcher::Start(FetchId id, const std::string& url, const std::string& destinationHostPath) {
  if (PageFetcher* fetcher = Made()) return fetcher->Start(id, url, destinationHostPath);
  Refuse(id);
}

void LoadedPageFetcher::StartConditional(FetchId id, const std::string& url,
                                         const std::string& destinationHostPath,
                                         const transfer::Validators& conditions) {
  if (PageFetcher* fetcher = Made())
    return fetcher->StartConditional(id, url, destinationHostPath, conditions);
  Refuse(id);
}

std::vector<FetchResult> LoadedPageFetcher::Poll(int waitMillis) {
  // Refusals arise only when there is no fetcher, so returning them at once, without waiting,
  // holds back no transfer's result.
  if (!refused_.empty()) return std::exchange(refused_, {});
  return fetcher_ ? fetcher_->Poll(waitMillis) : std::vector<FetchResult>{};
}

void LoadedPageFetcher::Cancel(FetchId id) {
  if (fetcher_) fetcher_->Cancel(id);
}

void LoadedPageFetcher::CancelAll() {
  if (fetcher_) fetcher_->CancelAll();
}

PageFetcher::Activity LoadedPageFetcher::CurrentActivity() const {
  return fetcher_ ? fetcher_->CurrentActivity() : Activity{};
}

}  // namespace Window
