// The transfers of pages, as the scan drives them: started under an id, polled while
// window events run, each reported once when it has ended. The real one is the
// transfer layer's Fetcher; tests put a fetcher of their own in its place.
#pragma once

#include <string>
#include <vector>

#include "mainwindow/transfer/fetch_result.h"
#include "mainwindow/transfer/validators.h"

namespace Window {

using transfer::FetchId;
using transfer::FetchResult;

class PageFetcher {
 public:
  virtual ~PageFetcher() = default;
  // Starts fetching url. The body is staged for destinationHostPath: the caller
  // places it or drops it.
  virtual void Start(FetchId id, const std::string& url, const std::string& destinationHostPath) = 0;
  // As Start, asking for the page only when it changed since the version that the
  // conditions name; an unchanged page ends ok and notModified, without a body. A
  // fetcher that cannot ask so fetches the page whole, which is a valid answer too.
  virtual void StartConditional(FetchId id, const std::string& url, const std::string& destinationHostPath,
                                const transfer::Validators& conditions) {
    (void)conditions;
    Start(id, url, destinationHostPath);
  }
  // Moves the transfers on, waiting up to waitMillis for one to end; the ones that
  // ended.
  virtual std::vector<FetchResult> Poll(int waitMillis) = 0;
  // Ends one transfer and removes what it wrote; Poll reports it as cancelled. A
  // fetcher that cannot end a single transfer lets it run to its end: the caller
  // removes the body of a result that nobody waits for.
  virtual void Cancel(FetchId) {}
  // Ends every transfer and removes what it wrote.
  virtual void CancelAll() = 0;
  // Transfers under way, and body bytes received since the fetcher was made, for a
  // live display; a fetcher that does not count says none.
  struct Activity {
    int running = 0;
    int64_t bytes = 0;
  };
  virtual Activity CurrentActivity() const { return {}; }
};

}  // namespace Window
