#include "mainwindow/search/job_pace.h"

#include <algorithm>

namespace search {

void JobPace::Took(double seconds) {
  // The mean of the first jobs, then a moving average over about kRecentJobs.
  timed_ = std::min(timed_ + 1, kRecentJobs);
  perJob_ += (seconds - perJob_) / static_cast<double>(timed_);
}

}  // namespace search
