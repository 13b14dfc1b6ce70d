// A program's own entries in the STATUS databank: its registration as running,
// further information, and the readers of those entries.
#include <utility>

#include "databank/data.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/lock_wait.h"
#include "platform/resolve.h"
#include "platform/timetext.h"
#include "platform/winpath.h"
#include "status/state.h"
#include "status/status.h"
#include "status/waits.h"

namespace STATUS {

using detail::LocatedStatusPath;
using detail::StatusLog;

namespace {

// Program directory, "\", the executable's name, and ".EXE" whatever its extension.
std::string ExecutablePathText() {
  return platform::JoinPath(platform::ProgramDirectoryText(), platform::ExecutableName() + ".EXE");
}

// One attempt: the four entries, then the check that the running entry reads back.
// An entry whose write gave up waiting for the databank's lock ends the attempt.
bool TryRegistration(const std::string& app, std::string& readBack) {
  const std::string& databank = LocatedStatusPath();
  // One clock reading serves both date and time, so the two entries cannot fall on different sides
  // of midnight.
  const platform::ClockReading now = platform::host().Now();
  const std::string executable = ExecutablePathText();
  const std::pair<std::string, std::string> entries[] = {
      {app + " running", "Yes"},
      {app + " last login date", platform::DateText(now)},
      {app + " last login time", platform::TimeText(now)},
      {app + " path", executable},
  };
  // The writes below give no result to test; a lock wait that ran out shows only as a change in
  // this count.
  const int64_t lockWaitsBefore = platform::LockWaitsTimedOut();
  for (const auto& [key, value] : entries) {
    Data::Set(databank, key, value);
    // The remaining entries are skipped, since each could wait for the same lock again. readBack
    // keeps its earlier text.
    if (platform::LockWaitsTimedOut() != lockWaitsBefore) return false;
  }
  StatusLog("Registered application [" + app + "] at [" + executable + "]");
  readBack = Data::Query(databank, app + " running");
  return platform::AsciiUpper(readBack) == "YES";
}

// The prefix has to end with an open bracket, because the closing one is added here.
std::string ReadLogged(const std::string& key, const std::string& logPrefix) {
  std::string value = Data::Query(LocatedStatusPath(), key);
  StatusLog(logPrefix + value + "]");
  return value;
}

}  // namespace

void RegisterApplication(std::string app) {
  // A refused key would fail at each attempt, so the call ends here without a log line or a
  // report.
  if (Data::RefusesKey(LocatedStatusPath(), app + " running")) return;
  std::string readBack;
  // Taken before the first attempt, this count tells the two failures apart: a change means a
  // locked databank, which is reported at once without a retry; no change means that the entry did
  // not read back as "Yes".
  const int64_t lockWaitsBefore = platform::LockWaitsTimedOut();
  for (int attempt = 1; attempt <= detail::kRegisterAttempts; ++attempt) {
    if (TryRegistration(app, readBack)) return;
    if (platform::LockWaitsTimedOut() != lockWaitsBefore) {
      detail::ReportGivingUp("Gave up registering [" + app + "]: the STATUS databank [" +
                             detail::state().statusPath + "] stayed locked by another program for " +
                             platform::LockWaitText() + " seconds. Going on unregistered.");
      return;
    }
    // Leaves before the "Retrying..." line and the pause, as no attempt follows the last one.
    if (attempt == detail::kRegisterAttempts) break;
    StatusLog("Registration was unsuccesfull [" + readBack + "]. Retrying...");
    platform::host().SleepMilliseconds(detail::kRegisterPauseMilliseconds);
  }
  detail::ReportGivingUp("Gave up registering [" + app + "] after " +
                         std::to_string(detail::kRegisterAttempts) + " attempts: the STATUS databank [" +
                         detail::state().statusPath + "] cannot be written. Going on unregistered.");
}

// The key is the application, a blank and info, the same form as the registration's own entries:
// info "path" would overwrite what LastRunPath reads.
void RegisterInfo(std::string app, std::string info, std::string value) {
  if (Data::RefusesKey(LocatedStatusPath(), app + " " + info)) return;
  Data::Set(LocatedStatusPath(), app + " " + info, value);
  StatusLog("Registered additional information (" + info + ") for [" + app + "]: [" + value + "]");
}

// Only the running entry changes; the login date, login time and path stay, so the LastRun
// functions still answer after a program has ended.
void UnregisterApplication(std::string app) {
  Data::Set(LocatedStatusPath(), app + " running", "No");
  StatusLog("Unregistered application [" + app + "]");
}

std::string RetrieveInfo(std::string app, std::string info) {
  return ReadLogged(app + " " + info, "Retrieved additional information (" + info + ") for [" + app + "]: [");
}

// This is the time of the latest registration, not of the program's end.
std::string LastRunTime(std::string app) {
  return ReadLogged(app + " last login time", "Application [" + app + "]'s run time determined to be [");
}

std::string LastRunDate(std::string app) {
  return ReadLogged(app + " last login date", "Application [" + app + "]'s run date determined to be [");
}

// The name in this path ends in ".EXE" whatever the real extension, because RegisterApplication
// stores it so.
std::string LastRunPath(std::string app) {
  return ReadLogged(app + " path", "Application [" + app + "]'s run path determined to be [");
}

}  // namespace STATUS
