/*
 * Answers questions about environment and time from values a test sets, and falls back to the real
 * host for clocks left unset. With fake time, a sleep moves the shared clock on and then runs, in
 * the sleeping thread, the actions that At scheduled and that have fallen due.
 */
#include "tests/support/fake_host.h"

#include <mutex>
#include <utility>
#include <vector>

namespace testing_support {

struct FakeHost::FakeTime {
  struct Scheduled {
    double seconds;
    std::function<void()> action;
  };

  std::mutex mutex;
  double now = 0;
  std::vector<Scheduled> scheduled;

  // Moves the clock on and hands back the actions that fell due, to run unlocked:
  // an action may itself read the host.
  std::vector<std::function<void()>> Advance(double seconds) {
    // Taking out the due actions under the same lock as the clock's move makes each run once, even
    // with several sleepers. A sleep of 500 ms at 1.6 reaches 2.1 and takes an action set for 2.0.
    std::lock_guard<std::mutex> lock(mutex);
    now += seconds;
    std::vector<std::function<void()>> due;
    std::erase_if(scheduled, [&](Scheduled& s) {
      if (s.seconds > now) return false;
      due.push_back(std::move(s.action));
      return true;
    });
    return due;
  }
};

std::optional<std::string> FakeHost::Var(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

platform::ClockReading FakeHost::Now() const { return clock ? *clock : Host::Now(); }

double FakeHost::ElapsedSeconds() const {
  if (elapsed) return *elapsed;
  if (!fakeTime_) return Host::ElapsedSeconds();
  std::lock_guard<std::mutex> lock(fakeTime_->mutex);
  return fakeTime_->now;
}

void FakeHost::SleepMilliseconds(int ms) const {
  if (!fakeTime_) return Host::SleepMilliseconds(ms);
  // Dividing by 1000.0 keeps fractions: 50 ms moves the clock by 0.05, not by 0.
  for (auto& action : fakeTime_->Advance(ms / 1000.0)) action();
}

void FakeHost::UseFakeTime() {
  // A clock that already runs is kept, so At can call this without setting time back.
  if (!fakeTime_) fakeTime_ = std::make_shared<FakeTime>();
}

void FakeHost::At(double seconds, std::function<void()> action) {
  UseFakeTime();
  std::lock_guard<std::mutex> lock(fakeTime_->mutex);
  fakeTime_->scheduled.push_back({seconds, std::move(action)});
}

platform::ClockReading August15(int64_t nanos) {
  platform::ClockReading r;
  r.year = 2004;
  r.month = 8;
  r.day = 15;
  r.hour = 17;
  r.minute = 3;
  r.second = 15;
  r.nanos = nanos;
  return r;
}

}  // namespace testing_support
