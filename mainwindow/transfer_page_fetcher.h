// The scan's page fetcher on the transfer layer, with its bounds read from the
// environment.
#pragma once

#include "mainwindow/page_fetcher.h"
#include "mainwindow/transfer/fetch_options.h"
#include "mainwindow/transfer/fetcher.h"

namespace Window {

// Further tries of a fetch that failed for a reason that may pass: a scan of many pages
// outlasts a moment's overload or restart of a server, and a dead one costs two waits.
inline constexpr int kDefaultRetries = 2;

// The transfer bounds and retries, with those that ZEL_HTTP_CONNECT_TIMEOUT, ZEL_HTTP_TIMEOUT,
// ZEL_HTTP_MAX_TIME (whole seconds) and ZEL_HTTP_MAX_BODY (bytes) set in place of the
// defaults.
transfer::FetchOptions FetchOptionsFromEnvironment();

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
  Activity CurrentActivity() const override { return {fetcher_.RunningCount(), fetcher_.BytesReceived()}; }

 private:
  transfer::Fetcher fetcher_;
};

}  // namespace Window
