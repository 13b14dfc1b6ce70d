// Finding out whether programs of the suite are installed or running, and starting
// them.
#include "status/supervision.h"

#include <algorithm>

#include "databank/data.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/ui_hooks.h"
#include "platform/winpath.h"
#include "status/state.h"
#include "status/status.h"
#include "status/waits.h"

namespace STATUS {

using detail::LocatedStatusPath;
using detail::StatusLog;

namespace {

std::string Word(bool flag) { return flag ? "True" : "False"; }

// Registered as running, and not shown dead by the host.
bool RunsForReal(const std::string& app) { return IsRunning(app) && detail::RegisteredProgramMayRun(app); }

void GiveUpWaitingFor(const std::string& app, double startTimeout) {
  detail::ReportGivingUp("Gave up waiting for [" + app + "] to run after " +
                         detail::SecondsText(startTimeout) +
                         " seconds (ZEL_START_TIMEOUT). Going on without it.");
}

// RunApplication, telling whether a process was started.
bool StartApplication(const std::string& app, int32_t windowMode) {
  std::string path = Data::Query(LocatedStatusPath(), app + " path");
  bool started = platform::StartProgram(path, windowMode);
  StatusLog("Running application [" + app + "] (path is [" + path + "]) in state [" +
            std::to_string(windowMode) + "]");
  return started;
}

// Lets window events run until the poll interval since started has passed; short
// sleeps keep an idle program from spinning without making a window sluggish.
void LetEventsRunFor(double interval, double started) {
  constexpr int kSliceMilliseconds = 10;
  const platform::Host& host = platform::host();
  while (host.ElapsedSeconds() - started < interval) {
    platform::LetPendingEventsRun();
    double left = interval - (host.ElapsedSeconds() - started);
    host.SleepMilliseconds(std::clamp(static_cast<int>(left * 1000), 0, kSliceMilliseconds));
  }
}

// Step 7 of EnsureRunning: one poll about every interval, window events running in
// between, until the application runs or the start bound is reached.
bool WaitUntilRunning(const std::string& app) {
  const detail::WaitSettings settings = detail::ReadWaitSettings();
  const platform::Host& host = platform::host();
  const double waitStarted = host.ElapsedSeconds();
  for (;;) {
    double pollStarted = host.ElapsedSeconds();
    Data::DropCachedDatabank(app + " running");
    LetEventsRunFor(settings.pollInterval, pollStarted);
    if (RunsForReal(app)) return true;
    if (host.ElapsedSeconds() - waitStarted >= settings.startTimeout) {
      GiveUpWaitingFor(app, settings.startTimeout);
      return false;
    }
  }
}

}  // namespace

namespace detail {

bool EnsureRunningWithinBound(const std::string& app, int32_t windowMode) {
  LocatedStatusPath();  // before the first line, as every operation of the module
  StatusLog("Supposed to make sure [" + app + "] is running...");
  if (!IsInstalled(app)) {
    StatusLog(" App not installed");
    return false;
  }
  if (!RunsForReal(app)) {
    StatusLog(" App found not to be running");
    bool started = StartApplication(app, windowMode);
    if (!RunsForReal(app)) {
      StatusLog(" App not yet running, waiting...");
      // Nothing was started that could register: the wait ends at once.
      if (!started) {
        GiveUpWaitingFor(app, ReadWaitSettings().startTimeout);
        return false;
      }
      if (!WaitUntilRunning(app)) return false;
    }
  }
  StatusLog(" App now running!");
  return true;
}

bool IsRunningAfresh(const std::string& app) {
  Data::DropCachedDatabank(app + " running");
  return IsRunning(app);
}

bool RegisteredProgramMayRun(const std::string& app) {
  return platform::ProgramRuns(Data::Query(LocatedStatusPath(), app + " path")).value_or(true);
}

}  // namespace detail

bool IsRunning(std::string app) {
  std::string value = Data::Query(LocatedStatusPath(), app + " running");
  bool running = platform::AsciiUpper(value) == "YES";  // Query answers trimmed
  StatusLog("Determined if [" + app + "] is running as [" + Word(running) + "]");
  return running;
}

bool IsInstalled(std::string app) {
  std::string value = Data::Query(LocatedStatusPath(), app + " path");
  bool installed = !value.empty();
  StatusLog("Determined if [" + app + "] is installed as [" + Word(installed) + "]");
  return installed;
}

void RunApplication(std::string app, int32_t windowMode) { StartApplication(app, windowMode); }

void EnsureRunning(std::string app, int32_t windowMode) { detail::EnsureRunningWithinBound(app, windowMode); }

}  // namespace STATUS
