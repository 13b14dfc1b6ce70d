#include "tests/support/fake_host.h"

namespace testing_support {

std::optional<std::string> FakeHost::Var(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

platform::ClockReading FakeHost::Now() const { return clock ? *clock : Host::Now(); }

double FakeHost::ElapsedSeconds() const { return elapsed ? *elapsed : Host::ElapsedSeconds(); }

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
