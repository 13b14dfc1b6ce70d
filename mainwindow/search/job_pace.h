// The index writer's processor time per job, for judging at a scan's end whether the
// jobs still queued can be done in the time the scan may wait.
#pragma once

#include <cstddef>
#include <cstdint>

namespace search {

// Recent jobs weigh most: the jobs still queued are the entries that follow them, and a
// long stretch of pages that only needed a look says nothing of a stretch that needs
// indexing, as when a scan passes pages a first scan left waiting.
class JobPace {
 public:
  // How many of the latest jobs the pace mostly follows.
  static constexpr int64_t kRecentJobs = 32;

  void Took(double seconds);
  // 0 while no job has been timed.
  double SecondsFor(size_t jobs) const { return perJob_ * static_cast<double>(jobs); }

 private:
  double perJob_ = 0;
  int64_t timed_ = 0;
};

}  // namespace search
