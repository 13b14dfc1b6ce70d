// Bounds of the waits of module STATUS, so that a repair program that never starts
// or never finishes, or a STATUS databank that cannot be written, cannot hold a
// program in its start-up for good.
#pragma once

#include <string>

namespace STATUS::detail {

// Read from the environment, in seconds, at the start of each wait. A value that is
// not a plain decimal number (negative, or zero for the interval) falls back to the
// default.
struct WaitSettings {
  double startTimeout = 30;    // ZEL_START_TIMEOUT: EnsureRunning's wait
  double repairTimeout = 300;  // ZEL_REPAIR_TIMEOUT: the wait for the repair program
  double pollInterval = 1;     // ZEL_POLL_INTERVAL: time between polls of both waits
};

WaitSettings ReadWaitSettings();

// RegisterApplication gives up after this many attempts, pausing between them.
inline constexpr int kRegisterAttempts = 10;
inline constexpr int kRegisterPauseMilliseconds = 100;

// Tells the user that a bound was reached and the program goes on: one line on
// standard error and one STATUS log line, the latter whether or not the STATUS log
// is on, since nobody would learn otherwise why a wait ended.
void ReportGivingUp(const std::string& message);

// "30", "0.25": seconds as a setting shows them.
std::string SecondsText(double seconds);

}  // namespace STATUS::detail
