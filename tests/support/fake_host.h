// A host for tests: its own environment, executable path and, when set, frozen clocks.
#pragma once

#include <map>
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

  std::map<std::string, std::string> vars;
  std::string executable = "/nonexistent/tarnwick";
  std::optional<platform::ClockReading> clock;  // real time when unset
  std::optional<double> elapsed;                // real elapsed time when unset
};

// 15 August 2004, 17:03:15 and the given fraction of a second.
platform::ClockReading August15(int64_t nanos = 0);

}  // namespace testing_support
