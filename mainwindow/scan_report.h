// What the scan tells about each entry of the address list as it finishes it.
#pragma once

#include <cstdint>
#include <string>

namespace Window {

enum class EntryOutcome { kStored, kSkipped, kFailed };

struct EntryReport {
  int32_t number = 0;  // 1 to count
  int32_t count = 0;   // the scan count
  std::string address;
  EntryOutcome outcome = EntryOutcome::kSkipped;
  std::string reason;       // why a fetch failed
  std::string contentType;  // the Content-Type header of a stored page
};

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void EntryDone(const EntryReport& report) = 0;
};

// Tells one observer, then the other when there is one.
class ScanObserverPair : public ScanObserver {
 public:
  ScanObserverPair(ScanObserver& first, ScanObserver* second) : first_(first), second_(second) {}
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
  bool ended = false;    // the program was closed during the scan
  bool refused = false;  // a scan was already running
};

}  // namespace Window
