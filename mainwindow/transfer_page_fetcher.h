// The scan's page fetcher on the transfer layer.
#pragma once

#include "mainwindow/page_fetcher.h"
#include "mainwindow/transfer/fetch_options.h"
#include "mainwindow/transfer/fetcher.h"

namespace Window {

// Forwards each call to the one transfer::Fetcher it owns, which lives and ends with this object.
// Start and StartConditional reach the same Fetcher::Start and differ only in whether the
// validators go along.
class TransferPageFetcher : public PageFetcher {
 public:
  explicit TransferPageFetcher(const transfer::FetchOptions& options) : fetcher_(options) {}
  void Start(FetchId id, const std::string& url, const std::string& destinationHostPath) override {
    fetcher_.Start(id, url, destinationHostPath);
  }
  void StartConditional(FetchId id, const std::string& url, const std::string& destinationHostPath,
                        const transfer::Validators& conditions) override {
    fetcher_.Start(id, url, destinationHostPath, conditions);
  }
  std::vector<FetchResult> Poll(int waitMillis) override { return fetcher_.Poll(waitMillis); }
  void Cancel(FetchId id) override { fetcher_.Cancel(id); }
  void CancelAll() override { fetcher_.CancelAll(); }
  // The braces fill Activity by position and evaluate from left to right, so the running count
  // comes first and is read first.
  Activity CurrentActivity() const override { return {fetcher_.RunningCount(), fetcher_.BytesReceived()}; }

 private:
  transfer::Fetcher fetcher_;
};

}  // namespace Window
