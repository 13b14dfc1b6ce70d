// What the scan tells about each entry of the address list as it finishes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace Window {

// A refresh tells of stored pages kUnchanged or kUpdated, and of a failed fetch of a
// stored page that the page was kept.
enum class EntryOutcome { kStored, kSkipped, kFailed, kUnchanged, kUpdated };

struct EntryReport {
  int32_t number = 0;  // 1 to count
  int32_t count = 0;   // the scan count
  std::string address;
  EntryOutcome outcome = EntryOutcome::kSkipped;
  std::string reason;           // why a fetch failed
  bool keptStoredCopy = false;  // failed, and the page stored before stays
  std::string contentType{};    // the Content-Type header of a stored page
  // The page file as the scan found it when it found the page stored; unset otherwise.
  std::optional<platform::FileInfo> pageFile{};
  // Where the page's file is on the host, as the scan named it; empty when it did not.
  std::string pageHostPath{};
};

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  // A scan of entries 1 to count begins; count is the one read afresh for it.
  virtual void ScanBegins(int32_t /*count*/) {}
  virtual void EntryDone(const EntryReport& report) = 0;
};

// Tells one observer, then the other when there is one.
class ScanObserverPair : public ScanObserver {
 public:
  ScanObserverPair(ScanObserver& first, ScanObserver* second) : first_(first), second_(second) {}
  void ScanBegins(int32_t count) override {
    first_.ScanBegins(count);
    if (second_ != nullptr) second_->ScanBegins(count);
  }
  void EntryDone(const EntryReport& report) override {
    first_.EntryDone(report);
    if (second_ != nullptr) second_->EntryDone(report);
  }

 private:
  ScanObserver& first_;
  ScanObserver* second_;
};

struct ScanSummary {
  int32_t stored = 0;
  int32_t skipped = 0;
  int32_t failed = 0;
  int32_t unchanged = 0;  // a refresh's pages found current
  int32_t updated = 0;    // a refresh's pages replaced by a newer version
  bool ended = false;     // the program was closed during the scan
  bool stopped = false;   // Stop ended the scan; the program goes on
  bool refused = false;   // a scan was already running
};

}  // namespace Window
