// A page fetcher made at the first fetch, so that a scan with nothing to fetch never
// loads what fetching needs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/page_fetcher.h"

namespace Window {

class LoadedPageFetcher : public PageFetcher {
 public:
  // Makes the fetcher; null, with why in error, when it cannot.
  using Loader = std::function<std::unique_ptr<PageFetcher>(std::string& error)>;

  explicit LoadedPageFetcher(Loader load) : load_(std::move(load)) {}

  // When the fetcher cannot be made, every fetch started ends failed, with why.
  void Start(FetchId id, const std::string& url, const std::string& destinationHostPath) override;
  void StartConditional(FetchId id, const std::string& url, const std::string& destinationHostPath,
                        const transfer::Validators& conditions) override;
  std::vector<FetchResult> Poll(int waitMillis) override;
  void Cancel(FetchId id) override;
  void CancelAll() override;
  Activity CurrentActivity() const override;

 private:
  // The fetcher, made on the first call; null when it could not be made.
  PageFetcher* Made();
  void Refuse(FetchId id);

  Loader load_;
  std::unique_ptr<PageFetcher> fetcher_;
  std::string loadError_;  // why the fetcher could not be made, once that is known
  std::vector<FetchResult> refused_;
};

}  // namespace Window
