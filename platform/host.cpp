/*
 * Answers from the process environment, /proc and the system clocks, and holds the one pointer
 * through which callers reach a Host. host() hands out whatever that pointer names, the built-in
 * object at first. SetHost swaps the pointer without taking ownership, so a replacement must
 * outlive its use.
 */
#include "platform/host.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/drives.h"
#include "platform/resolve.h"

namespace platform {

std::optional<std::string> Host::Var(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> Host::Environment() const {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::string Host::ExecutablePath() const {
  char buffer[4096];
  // readlink adds no closing zero, so the text is built from the length it returns; a failure
  // gives an empty path.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

ClockReading Host::Now() const {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  ClockReading r;
  // tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and 1.
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec;
  r.nanos = ts.tv_nsec;
  return r;
}

double Host::ElapsedSeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Host::SleepMilliseconds(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
const Host kRealHost;
const Host* current = &kRealHost;
}  // namespace

const Host& host() { return *current; }

void SetHost(const Host* replacement) {
  current = replacement != nullptr ? replacement : &kRealHost;
  ResetResolution();
}

}  // namespace platform
