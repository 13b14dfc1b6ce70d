#include "databank/swap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "databank/data.h"
#include "databank/state.h"
#include "platform/host.h"
#include "platform/resolve.h"
#include "platform/timetext.h"

namespace Data {

using detail::state;

namespace detail {

namespace {

constexpr double kGraceSeconds = 7.0;
// A swap file that cannot be removed is retried this long past the grace period
// before the allocation gives up.
constexpr double kRemovalRetrySeconds = 10.0;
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

enum class SwapState { kAbsent, kHeld, kUnheld };

struct Probe {
  SwapState state = SwapState::kAbsent;
  uint64_t inode = 0;
};

// Present and locked means a live rewrite of one of our processes.
Probe ProbeSwap(const std::string& hostPath) {
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kRead, false);
  if (!file.ok()) return {};
  auto info = file.Info();
  uint64_t inode = info ? info->inode : 0;
  if (!file.TryLockShared()) return {SwapState::kHeld, inode};
  return {SwapState::kUnheld, inode};
}

std::string RecoveryPath(const std::string& swapHostPath) {
  std::string base = swapHostPath;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".TMP") == 0) base.resize(base.size() - 4);
  platform::ClockReading now = platform::host().Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return base + "." + stamp + "." + std::to_string(::getpid()) + ".recovered";
}

// A swap file nobody has held for the grace period. It may hold the only copy of a
// databank that a writer of the suite renamed away and never brought back, so it is
// never simply destroyed: it becomes the databank again when that is missing, and is
// moved aside otherwise. Files of other users, or not regular files, are only removed.
bool RecoverStaleSwap(const std::string& swapHostPath, const std::string& databank) {
  auto swap = platform::StatHost(swapHostPath, /*followLinks=*/false);
  if (!swap) return true;
  bool ours = S_ISREG(swap->mode) && swap->owner == ::geteuid();
  if (!ours || swap->size == 0) return platform::RemoveHost(swapHostPath);
  std::string path = ResolveDatabankPath(databank);
  if (!path.empty() && !platform::FileExists(path)) {
    if (auto target = platform::HostPath(path); target && platform::RenameHost(swapHostPath, *target)) {
      return true;
    }
  }
  return platform::RenameHost(swapHostPath, RecoveryPath(swapHostPath));
}

// Waits while a file stands at the swap path; returns its host path once it is free,
// nullopt when a stale swap file could not be removed in time.
std::optional<std::string> WaitForFreeSwap(const std::string& databank, const std::string& swapPath) {
  auto hostPath = platform::HostPath(swapPath);
  if (!hostPath) return std::nullopt;
  const platform::Host& host = platform::host();
  constexpr double kNever = -1.0;
  double unheldSince = kNever;
  double lastWaitingLine = kNever;
  uint64_t lastInode = 0;
  for (;;) {
    Probe probe = ProbeSwap(*hostPath);
    if (probe.state == SwapState::kAbsent) return hostPath;
    double now = host.ElapsedSeconds();
    if (lastWaitingLine == kNever || now - lastWaitingLine > 1.0) {
      IoLog("!!! Swap conflict [" + swapPath + "] Waiting...");
      lastWaitingLine = std::round(now);
    }
    // The grace period runs only while nobody holds the same swap file.
    if (probe.state == SwapState::kHeld || probe.inode != lastInode) unheldSince = kNever;
    lastInode = probe.inode;
    if (probe.state == SwapState::kUnheld && unheldSince == kNever) unheldSince = now;
    if (unheldSince != kNever && now - unheldSince > kGraceSeconds) {
      WriteIoLog("!!! Swap conflict [" + swapPath + "] TIMEOUT. File removed.");
      if (RecoverStaleSwap(*hostPath, databank)) continue;
      if (now - unheldSince > kGraceSeconds + kRemovalRetrySeconds) return std::nullopt;
    }
    host.SleepMilliseconds(kPollMilliseconds);
  }
}

}  // namespace

std::string SwapPathFor(const std::string& databank) { return SwapPathFor(databank, state().tempDir); }

std::string SwapPathFor(const std::string& databank, const std::string& temporaryFolder) {
  return temporaryFolder + "\\DSP." + SwapFolder(databank) + "." + platform::StoredFileName(databank) +
         ".TMP";
}

void AwaitSwapOfMissingDatabank(const std::string& databank, const std::string& path) {
  if (platform::FileExists(path)) return;
  size_t last = databank.rfind('\\');
  std::string writtenName = last == std::string::npos ? databank : databank.substr(last + 1);
  if (writtenName.empty()) return;
  std::string swapPath = state().tempDir + "\\DSP." + SwapFolder(databank) + "." + writtenName + ".TMP";
  if (platform::FileExists(swapPath)) WaitForFreeSwap(databank, swapPath);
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
    auto hostPath = WaitForFreeSwap(databank, swapPath);
    if (!hostPath) return std::nullopt;
    platform::File file = platform::File::OpenHost(*hostPath, platform::OpenMode::kCreateNew, false);
    if (!file.ok()) {
      if (errno == EEXIST) continue;  // another writer was quicker
      return std::nullopt;
    }
    file.LockExclusive();
    IoLog("Database [" + databank + "] ==>> allocated swap [" + swapPath + "]");
    SwapClaim claim;
    claim.file_ = std::move(file);
    return claim;
  }
}

}  // namespace detail

std::string AllocateSwap(std::string databank) {
  std::string swapPath = detail::SwapPathFor(databank);
  detail::WaitForFreeSwap(databank, swapPath);
  detail::IoLog("Database [" + databank + "] ==>> allocated swap [" + swapPath + "]");
  return swapPath;
}

}  // namespace Data
