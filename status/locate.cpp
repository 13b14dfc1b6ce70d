// Where the STATUS databank lives, the check of its size, and the wait while the
// repair program "Kembrit" shrinks it.
#include <algorithm>
#include <optional>

#include "databank/data.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/ui_hooks.h"
#include "status/state.h"
#include "status/status.h"
#include "status/supervision.h"
#include "status/waits.h"

namespace STATUS {

using detail::state;
using detail::StatusLog;

namespace {

const char kLocator[] = "C:\\FileLoc";
const char kRepairProgram[] = "Kembrit";
constexpr int64_t kWarningLimit = 30720;
constexpr int64_t kResumeLimit = 51200;
constexpr int32_t kMinimisedWithoutFocus = 6;

const char kWarningTitle[] = "ZEL STATUS subsystem";
const char kWarningText[] =
    "The STATUS databank size has been determined to be too big (over 30k), which would "
    "otherwise cause this application to stop responding. \r\n\r\n"
    "This application will now wait until the error is repaired and then resume loading.\r\n\r\n"
    "Press OK to begin.";

// The length of the file the databank store reads and writes as the STATUS databank.
std::optional<int64_t> StatusDatabankLength() {
  auto file = platform::StatFile(Data::ResolveDatabankPath(state().statusPath));
  if (!file) return std::nullopt;
  return file->size;
}

// Polls at once and then about every interval until the databank is below the
// resume limit and the repair program no longer runs, or the repair bound is reached.
// No window events run: the warning told the user that loading waits.
void WaitForRepair() {
  const detail::WaitSettings settings = detail::ReadWaitSettings();
  const platform::Host& host = platform::host();
  const double waitStarted = host.ElapsedSeconds();
  for (;;) {
    const double pollStarted = host.ElapsedSeconds();
    StatusLog("Waiting...");
    // A length that cannot be read shows no repaired databank. Both are asked at
    // every poll, so each poll leaves its running line in the log.
    std::optional<int64_t> length = StatusDatabankLength();
    bool small = length && *length < kResumeLimit;
    bool running = detail::IsRunningAfresh(kRepairProgram) && detail::RegisteredProgramMayRun(kRepairProgram);
    if (small && !running) {
      StatusLog("Kembrit program finnished.");
      return;
    }
    if (host.ElapsedSeconds() - waitStarted >= settings.repairTimeout) {
      detail::ReportGivingUp("Gave up waiting for the repair of the STATUS databank after " +
                             detail::SecondsText(settings.repairTimeout) +
                             " seconds (ZEL_REPAIR_TIMEOUT). Loading goes on.");
      return;
    }
    double left = settings.pollInterval - (host.ElapsedSeconds() - pollStarted);
    host.SleepMilliseconds(static_cast<int>(std::max(left, 0.0) * 1000));
  }
}

void CheckSizeAndRepair() {
  // A length that cannot be read shows nothing too big: the warning would be false.
  std::optional<int64_t> length = StatusDatabankLength();
  if (!length) return;
  StatusLog("Databank size [" + std::to_string(*length) + "]");
  if (*length <= kWarningLimit) return;
  platform::ShowWarning(kWarningTitle, kWarningText);
  StatusLog("Problem. Starting Kembrit program.");
  // A repair program that did not come up cannot repair anything: the start bound
  // has told the user, and loading goes on without a second wait.
  if (detail::EnsureRunningWithinBound(kRepairProgram, kMinimisedWithoutFocus)) WaitForRepair();
}

}  // namespace

void LocateStatusDatabank() {
  detail::State& s = state();
  s.statusPath = Data::Query(kLocator, "STATUS");
  if (s.statusPath.empty()) {
    s.statusPath = platform::JoinPath(Data::tempDir(), "STATUS");
    Data::Set(kLocator, "STATUS", s.statusPath);
  }
  StatusLog("Located STATUS databank in [" + s.statusPath + "]");
  if (IsInstalled(kRepairProgram) && !s.noKembritCheck) CheckSizeAndRepair();
  StatusLog("");
}

void RotateStatusLog(bool keepBackup) {
  platform::StartFreshLog(platform::JoinPath(platform::ProgramDirectoryText(), "STATUS.log"), keepBackup);
  state().statusLogOn = true;
}

}  // namespace STATUS
