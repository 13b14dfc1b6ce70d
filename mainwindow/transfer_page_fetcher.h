// The scan's page fetcher on the transfer layer: on the caller's thread, or on a thread
// of its own when the options ask for one.
#pragma once

#include <variant>

#include "mainwindow/page_fetcher.h"
#include "mainwindow/transfer/fetch_options.h"
#include "mainwindow/transfer/fetcher.h"
#include "mainwindow/transfer/fetcher_thread.h"

namespace Window {

class TransferPageFetcher : public PageFetcher {
 public:
  explicit TransferPageFetcher(const transfer::FetchOptions& options) : fetcher_(Made(options)) {}
  void Start(FetchId id, const std::string& url, const std::string& destinationHostPath) override {
    std::visit([&](auto& fetcher) { fetcher.Start(id, url, destinationHostPath); }, fetcher_);
  }
  void StartConditional(FetchId id, const std::string& url, const std::string& destinationHostPath,
                        const transfer::Validators& conditions) override {
    std::visit([&](auto& fetcher) { fetcher.Start(id, url, destinationHostPath, conditions); }, fetcher_);
  }
  std::vector<FetchResult> Poll(int waitMillis) override {
    return std::visit([&](auto& fetcher) { return fetcher.Poll(waitMillis); }, fetcher_);
  }
  void Cancel(FetchId id) override {
    std::visit([&](auto& fetcher) { fetcher.Cancel(id); }, fetcher_);
  }
  void CancelAll() override {
    std::visit([](auto& fetcher) { fetcher.CancelAll(); }, fetcher_);
  }
  Activity CurrentActivity() const override {
    return std::visit(
        [](const auto& fetcher) {
          return Activity{fetcher.RunningCount(), fetcher.BytesReceived()};
        },
        fetcher_);
  }

 private:
  using Transfers = std::variant<transfer::Fetcher, transfer::FetcherThread>;

  static Transfers Made(const transfer::FetchOptions& options) {
    if (options.ownThread) return Transfers(std::in_place_type<transfer::FetcherThread>, options);
    return Transfers(std::in_place_type<transfer::Fetcher>, options);
  }

  Transfers fetcher_;
};

}  // namespace Window
