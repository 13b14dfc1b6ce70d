// Test seams for the write protocols: file operations that fail on demand, and named
// crash points that end the process in the middle of a protocol step. Only test code
// arms either; unarmed, each check is one relaxed load of a flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// The kinds of file operation that platform/files.h performs.
enum class FileOperation { kOpen, kRead, kWrite, kSync, kInfo, kLock, kRename, kRemove, kStat, kPermissions };

enum class FaultMode {
  kOnce,        // only the nth call fails
  kFromThenOn,  // the nth call and every later one fail, removals excepted
};

// The nth file operation counted from the arming (n from 1) fails with error as its
// errno. A disk that refuses to store data still lets files be unlinked, and writers
// rely on that to clean up, so removals fail only in kOnce mode.
struct FaultPlan {
  int64_t nth = 1;
  FaultMode mode = FaultMode::kOnce;
  int error = 0;
  // A write that fails stores the first half of its bytes before it fails, as a
  // disk that fills up in the middle of a write does.
  bool shortWrites = false;
};

void ArmFault(const FaultPlan& plan);
// Instead of a failure: action runs just before the nth file operation, which then
// goes on, as another program acting at that moment would. It runs once, disarmed.
void ArmPeerAction(int64_t nth, std::function<void()> action);
void DisarmFault();
// Whether failing writes store part of their bytes first (FaultPlan::shortWrites).
bool ShortWritesArmed();
// File operations seen since the last arming, and how many of them failed or met the
// peer's action.
int64_t FileOperationsSeen();
int64_t FaultsInjected();

namespace detail {
extern std::atomic<bool> faultArmed;
extern std::atomic<bool> crashArmed;
bool FailThisCall(FileOperation operation);
void CrashIfArmed(std::string_view name);
}  // namespace detail

// True when this call must fail; errno then holds the planned error.
inline bool InjectedFault(FileOperation operation) {
  return detail::faultArmed.load(std::memory_order_relaxed) && detail::FailThisCall(operation);
}

// Every crash point of the write protocols, in the order of their steps.
inline constexpr std::string_view kCrashPoints[] = {
    "rewrite.swap-claimed",       // a databank rewrite holds its swap name
    "rewrite.databank-locked",    // ... and the databank's lock, nothing changed yet
    "replace.temporary-created",  // the new content's hidden file exists, empty
    "replace.temporary-written",  // ... holds the new content, not synced
    "replace.temporary-synced",   // ... synced, not yet renamed into place
    "replace.after-rename",       // the new content is in place, folder not synced
    "rewrite.replaced",           // the rewrite is done, its swap name still held
    "queue.swap-claimed",         // a queue deletion holds its swap name
    "queue.replaced",             // the rest of the queue is in place, swap name held
    "page.empty-created",         // an empty page is staged for the page file
    "page.before-rename",         // the fetched page is staged, not yet placed
    "page.after-rename",          // the page file holds the new page
};

// The process's exit status when an armed crash point ends it.
inline constexpr int kCrashExitStatus = 86;

// Ends the process at once (no clean-up, no flush) when this point is armed.
inline void CrashPoint(std::string_view name) {
  if (detail::crashArmed.load(std::memory_order_relaxed)) detail::CrashIfArmed(name);
}

// Arms one crash point by name; false for a name that is not in kCrashPoints.
bool ArmCrashPoint(std::string_view name);
void DisarmCrashPoints();

}  // namespace platform
