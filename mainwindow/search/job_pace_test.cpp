/*
 * Feeds JobPace runs of equal job times and reads the pace back through SecondsFor, to show what
 * it remembers: a plain mean at first, then mostly the last 32 or so jobs.
 */
#include "mainwindow/search/job_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Stretch {
  int jobs;
  double secondsEach;
};

TEST(JobPaceTest, FollowsTheLatestJobs) {
  struct Case {
    const char* why;
    std::vector<Stretch> timed;
    // The time per queued job must lie in [least, most].
    double least;
    double most;
  };
  const double ms = 1e-3;
  const double us = 1e-6;
  const std::vector<Case> cases = {
      {"no job timed yet", {}, 0, 0},
      {"the first jobs: their mean", {{1, 1 * ms}, {1, 2 * ms}, {1, 3 * ms}}, 2 * ms, 2 * ms},
      {"steady pages", {{500, 1 * ms}}, 1 * ms, 1 * ms},
      // A second scan passes pages it finds indexed, then pages a first scan left waiting.
      {"many looks, then pages to index", {{10000, 1 * us}, {200, 1 * ms}}, 0.99 * ms, 1 * ms},
      {"pages to index, then many looks", {{200, 1 * ms}, {1000, 1 * us}}, 1 * us, 1.01 * us},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    search::JobPace pace;
    for (const Stretch& stretch : c.timed) {
      for (int job = 0; job < stretch.jobs; ++job) pace.Took(stretch.secondsEach);
    }
    const double perJob = pace.SecondsFor(1000) / 1000;
    // The slack is relative and covers rounding in the running mean. With a bound of 0 it
    // vanishes, so a pace with no job timed must be exactly 0.
    EXPECT_GE(perJob, c.least * (1 - 1e-9));
    EXPECT_LE(perJob, c.most * (1 + 1e-9));
  }
}

TEST(JobPaceTest, AMixOfPagesAndLooksCostsItsMean) {
  search::JobPace pace;
  // The last job takes 0, so the pace ends just under the mean: about 0.492 ms a job, or 0.492 s
  // for 1000.
  for (int job = 0; job < 1000; ++job) pace.Took(job % 2 == 0 ? 1e-3 : 0);
  EXPECT_NEAR(pace.SecondsFor(1000), 0.5, 0.05);
}

}  // namespace
