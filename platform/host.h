// The seam for everything the host provides: environment variables, the running
// executable, the wall clock, elapsed time and sleeping. Tests install a fake host
// to set the clock or the environment; nothing else in the code reads them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One reading of the local wall clock.
struct ClockReading {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int64_t nanos = 0;  // 0..999'999'999

  double SecondsSinceMidnight() const {
    return hour * 3600.0 + minute * 60.0 + second + static_cast<double>(nanos) / 1e9;
  }
};

class Host {
 public:
  virtual ~Host() = default;
  virtual std::optional<std::string> Var(const std::string& name) const;
  // The whole environment as "NAME=value" texts, handed on to started programs.
  virtual std::vector<std::string> Environment() const;
  // Host path of the running executable.
  virtual std::string ExecutablePath() const;
  virtual ClockReading Now() const;
  // Seconds of a clock that never jumps, for waits and time-outs.
  virtual double ElapsedSeconds() const;
  virtual void SleepMilliseconds(int ms) const;
};

// The host in use: the real one unless a test installed another.
const Host& host();
// Installs a host for tests (nullptr restores the real one); resets what depends on it.
void SetHost(const Host* replacement);

}  // namespace platform
