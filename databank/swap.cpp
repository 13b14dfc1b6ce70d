#include "databank/swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "databank/data.h"
#include "databank/state.h"
#include "platform/drives.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/lock_wait.h"
#include "platform/origin_mark.h"
#include "platform/resolve.h"
#include "platform/timetext.h"
#include "platform/write_failures.h"

namespace Data {

using detail::state;

namespace detail {

namespace {

constexpr double kGraceSeconds = 7.0;
constexpr int kPollMilliseconds = 20;

std::string SwapFolder(const std::string& databank) {
  if (databank == "C:\\FileLoc") return "Root";
  size_t last = databank.rfind('\\');
  std::string folder = last == std::string::npos ? std::string() : databank.substr(0, last);
  size_t previous = folder.rfind('\\');
  if (previous != std::string::npos) folder = folder.substr(previous + 1);
  // A drive root ("D:") cannot stand in a file name; every writer maps it alike.
  if (folder.empty() || folder.find(':') != std::string::npos) return "Root";
  return folder;
}

enum class SwapState {
  kAbsent,
  kHeld,     // a regular file of this user, locked: a live rewrite of one of our processes
  kUnheld,   // a regular file of this user that nobody holds
  kForeign,  // a link, FIFO, folder or another user's file: never opened, never cleared
};

struct Probe {
  SwapState state = SwapState::kAbsent;
  uint64_t inode = 0;
};

Probe ProbeSwap(const std::string& hostPath) {
  auto seen = platform::StatHost(hostPath, /*followLinks=*/false);
  if (!seen) return {};
  if (!S_ISREG(seen->mode) || seen->owner != ::geteuid()) return {SwapState::kForeign, seen->inode};
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kReadNoFollow, false);
  if (!file.ok()) return errno == ENOENT ? Probe{} : Probe{SwapState::kForeign, seen->inode};
  auto info = file.Info();
  // Replaced between the look and the open: judged again at the next poll.
  if (!info || info->inode != seen->inode) return {SwapState::kForeign, seen->inode};
  return {file.TryLockShared() ? SwapState::kUnheld : SwapState::kHeld, seen->inode};
}

std::string RecoveryPath(const std::string& swapHostPath) {
  static int moved = 0;
  std::string base = swapHostPath;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".TMP") == 0) base.resize(base.size() - 4);
  platform::ClockReading now = platform::host().Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return base + "." + stamp + "." + std::to_string(::getpid()) + "." + std::to_string(++moved) + ".recovered";
}

// Puts the swap file back at its origin, unless a file stands there by now.
bool Restore(const std::string& swapHostPath, const std::string& origin) {
  if (platform::StatHost(origin, /*followLinks=*/false)) return false;
  if (::link(swapHostPath.c_str(), origin.c_str()) != 0) return false;
  platform::RemoveHost(swapHostPath);
  return true;
}

// A swap file of this user that nobody has held for the grace period. It may hold the
// only copy of a databank that a writer of the suite renamed away and never brought
// back, so it is never destroyed while it holds anything: it goes back to the databank
// it came from when its origin is recorded and that databank is missing, and is moved
// aside otherwise. Swap names are shared by databanks of equal folder and file names,
// so a swap of unknown origin is never put in place of the databank being written.
// What was done, for the log line; nullopt when the file could not be cleared.
std::optional<std::string> ClearStaleSwap(const std::string& swapHostPath) {
  auto swap = platform::StatHost(swapHostPath, /*followLinks=*/false);
  if (!swap) return "File gone.";
  if (swap->size == 0) {
    if (platform::RemoveHost(swapHostPath)) return "File removed.";
    return std::nullopt;
  }
  if (auto origin = platform::OriginMark(swapHostPath); origin && Restore(swapHostPath, *origin)) {
    return "File restored to [" + platform::WindowsFormOfHostPath(*origin) + "].";
  }
  std::string aside = RecoveryPath(swapHostPath);
  if (platform::RenameHost(swapHostPath, aside)) {
    return "File moved to [" + platform::WindowsFormOfHostPath(aside) + "].";
  }
  return std::nullopt;
}

std::nullopt_t GiveUp(const std::string& swapPath, const std::string& why) {
  platform::NoteLockWaitTimedOut();
  WriteIoLog("!!! Swap conflict [" + swapPath + "] TIMEOUT. " + why + " Nothing written.");
  platform::ReportWriteFailure("the swap file " + swapPath + " stayed in the way: " + why);
  return std::nullopt;
}

// Waits while something stands at the swap path; returns its host path once it is
// free. A stale swap file of this user is cleared after the grace period; anything
// else that stays, held or not ours to clear, ends the wait at its bound: nullopt.
std::optional<std::string> WaitForFreeSwap(const std::string& swapPath) {
  auto hostPath = platform::HostPath(swapPath);
  if (!hostPath) return std::nullopt;
  const platform::Host& host = platform::host();
  const double bound = platform::LockWaitSeconds();
  constexpr double kNever = -1.0;
  double waitStarted = kNever;
  double unheldSince = kNever;
  double lastWaitingLine = kNever;
  uint64_t lastInode = 0;
  for (;;) {
    Probe probe = ProbeSwap(*hostPath);
    if (probe.state == SwapState::kAbsent) return hostPath;
    double now = host.ElapsedSeconds();
    if (waitStarted == kNever) waitStarted = now;
    if (lastWaitingLine == kNever || now - lastWaitingLine > 1.0) {
      IoLog("!!! Swap conflict [" + swapPath + "] Waiting...");
      lastWaitingLine = std::round(now);
    }
    // The grace period runs only while nobody holds the same swap file.
    if (probe.state != SwapState::kUnheld || probe.inode != lastInode) unheldSince = kNever;
    lastInode = probe.inode;
    if (probe.state == SwapState::kUnheld) {
      if (unheldSince == kNever) unheldSince = now;
      if (now - unheldSince > kGraceSeconds) {
        auto done = ClearStaleSwap(*hostPath);
        if (!done) return GiveUp(swapPath, "File could not be moved aside.");
        WriteIoLog("!!! Swap conflict [" + swapPath + "] TIMEOUT. " + *done);
        continue;
      }
    } else if (now - waitStarted > bound) {
      return GiveUp(swapPath, probe.state == SwapState::kHeld ? "File held by a writer that did not finish."
                                                              : "Not a file of this user.");
    }
    host.SleepMilliseconds(kPollMilliseconds);
  }
}

// Databank files of this user carry their own path, so that a writer of the suite
// that renames one to its swap name and dies leaves a swap file that goes back only
// where it came from.
void MarkDatabankOrigin(const std::string& databank) {
  auto info = platform::StatFile(ResolveDatabankPath(databank));
  if (info && info->owner == ::geteuid()) platform::MarkOrigin(info->hostPath, info->hostPath);
}

}  // namespace

std::string SwapPathFor(const std::string& databank) { return SwapPathFor(databank, state().tempDir); }

std::string SwapPathFor(const std::string& databank, const std::string& temporaryFolder) {
  return platform::JoinPath(
      temporaryFolder, "DSP." + SwapFolder(databank) + "." + platform::StoredFileName(databank) + ".TMP");
}

void AwaitSwapOfMissingDatabank(const std::string& databank, const std::string& path) {
  if (platform::FileExists(path)) return;
  size_t last = databank.rfind('\\');
  std::string writtenName = last == std::string::npos ? databank : databank.substr(last + 1);
  if (writtenName.empty()) return;
  std::string swapPath =
      platform::JoinPath(state().tempDir, "DSP." + SwapFolder(databank) + "." + writtenName + ".TMP");
  // Only a swap file of this user that nobody holds can hold the databank's content: a
  // rewrite of ours never takes the databank away. Anything else there is met by the
  // rewrite that claims the name.
  auto hostPath = platform::HostPath(swapPath);
  if (hostPath && ProbeSwap(*hostPath).state == SwapState::kUnheld) WaitForFreeSwap(swapPath);
}

SwapClaim::~SwapClaim() {
  if (!file_.ok()) return;
  // Removed while still locked, so no one ever sees our swap file unheld.
  platform::RemoveHost(file_.hostPath());
  file_.Close();
}

std::optional<SwapClaim> SwapClaim::Claim(const std::string& databank) {
  return Claim(databank, SwapPathFor(databank));
}

std::optional<SwapClaim> SwapClaim::Claim(const std::string& databank, const std::string& swapPath) {
  for (;;) {
    auto hostPath = WaitForFreeSwap(swapPath);
    if (!hostPath) return std::nullopt;
    platform::File file = platform::File::OpenHost(*hostPath, platform::OpenMode::kCreateNew, false);
    if (!file.ok()) {
      if (errno == EEXIST) continue;  // another writer was quicker
      return std::nullopt;
    }
    file.TryLockExclusive();  // a new file: nobody else holds it
    IoLog("Database [" + databank + "] ==>> allocated swap [" + swapPath + "]");
    SwapClaim claim;
    claim.file_ = std::move(file);
    return claim;
  }
}

}  // namespace detail

std::string AllocateSwap(std::string databank) {
  std::string swapPath = detail::SwapPathFor(databank);
  // A name that stayed taken is no name to rename a databank to.
  if (!detail::WaitForFreeSwap(swapPath)) return {};
  detail::MarkDatabankOrigin(databank);
  detail::IoLog("Database [" + databank + "] ==>> allocated swap [" + swapPath + "]");
  return swapPath;
}

}  // namespace Data
