// A host for tests: its own environment, executable path and, when set, frozen clocks
// or fake time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

namespace testing_support {

class FakeHost : public platform::Host {
 public:
  std::optional<std::string> Var(const std::string& name) const override;
  std::string ExecutablePath() const override { return executable; }
  platform::ClockReading Now() const override;
  double ElapsedSeconds() const override;
  void SleepMilliseconds(int ms) const override;

  // From now on the clock of ElapsedSeconds moves only when the code sleeps, and a
  // sleep returns at once: a wait of seconds passes in no real time. Copies of this
  // host share the fake clock.
  void UseFakeTime();
  // Runs the action in the first sleep that brings fake time to `seconds` after
  // UseFakeTime: what another program does while the code waits.
  void At(double seconds, std::function<void()> action);

  std::map<std::string, std::string> vars;
  std::string executable = "/nonexistent/tarnwick";
  std::optional<platform::ClockReading> clock;  // real time when unset
  std::optional<double> elapsed;                // real elapsed time when unset; wins over fake time

 private:
  struct FakeTime;
  std::shared_ptr<FakeTime> fakeTime_;
};

// 15 August 2004, 17:03:15 and the given fraction of a second.
platform::ClockReading August15(int64_t nanos = 0);

}  // namespace testing_support
