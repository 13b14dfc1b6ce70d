/*
 * Keeps one fault plan and one armed crash point for the whole process and decides which file
 * operation fails. Arming stores the plan and zeroes both counters under planMutex, then raises
 * the flag that the header's inline checks read without the lock. Disarming a fault lowers only
 * the flag, so the counters can still be read until the next arming. A peer action travels in the
 * same plan but runs a function where a failure would have come.
 */
#include "platform/fault_injection.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

namespace detail {
std::atomic<bool> faultArmed{false};
std::atomic<bool> crashArmed{false};
}  // namespace detail

namespace {

std::mutex planMutex;
FaultPlan plan;
std::function<void()> plannedPeerAction;
int64_t seen = 0;
int64_t injected = 0;
std::string armedCrashPoint;

}  // namespace

namespace {

void Arm(const FaultPlan& newPlan, std::function<void()> peerAction) {
  std::lock_guard<std::mutex> lock(planMutex);
  plan = newPlan;
  plannedPeerAction = std::move(peerAction);
  seen = 0;
  injected = 0;
  detail::faultArmed.store(true, std::memory_order_relaxed);
}

}  // namespace

void ArmFault(const FaultPlan& newPlan) { Arm(newPlan, nullptr); }

// The error stays 0 because the call that meets the action goes on and errno is not set from the
// plan.
void ArmPeerAction(int64_t nth, std::function<void()> action) {
  Arm({nth, FaultMode::kOnce, 0, false}, std::move(action));
}

void DisarmFault() { detail::faultArmed.store(false, std::memory_order_relaxed); }

bool ShortWritesArmed() {
  std::lock_guard<std::mutex> lock(planMutex);
  return plan.shortWrites;
}

int64_t FileOperationsSeen() {
  std::lock_guard<std::mutex> lock(planMutex);
  return seen;
}

int64_t FaultsInjected() {
  std::lock_guard<std::mutex> lock(planMutex);
  return injected;
}

bool detail::FailThisCall(FileOperation operation) {
  int error;
  std::function<void()> peerAction;
  {
    std::lock_guard<std::mutex> lock(planMutex);
    // Asked again under the lock: another thread may have disarmed the plan, or used up its peer
    // action, since the caller's unlocked check.
    if (!faultArmed.load(std::memory_order_relaxed)) return false;
    int64_t call = ++seen;
    // With nth 2, kOnce fails call 2 alone, while kFromThenOn fails calls 2, 3 and on. A removal
    // is counted in seen in both modes.
    bool fails = plan.mode == FaultMode::kOnce ? call == plan.nth
                                               : call >= plan.nth && operation != FileOperation::kRemove;
    if (!fails) return false;
    ++injected;
    error = plan.error;
    if (plannedPeerAction) {
      // Taken out under the lock so that one call alone gets it; a moved-from function has no
      // specified state, hence the explicit null. The flag goes down before the action runs, so
      // the action's own file operations are not counted.
      peerAction = std::move(plannedPeerAction);
      plannedPeerAction = nullptr;
      faultArmed.store(false, std::memory_order_relaxed);
    }
  }
  // Run unlocked: the peer's own file operations pass through here.
  if (peerAction) {
    peerAction();
    return false;
  }
  errno = error;
  return true;
}

bool ArmCrashPoint(std::string_view name) {
  if (std::find(std::begin(kCrashPoints), std::end(kCrashPoints), name) == std::end(kCrashPoints)) {
    return false;
  }
  std::lock_guard<std::mutex> lock(planMutex);
  // One name is held at a time, so arming a second point replaces the first.
  armedCrashPoint = name;
  detail::crashArmed.store(true, std::memory_order_relaxed);
  return true;
}

void DisarmCrashPoints() {
  std::lock_guard<std::mutex> lock(planMutex);
  armedCrashPoint.clear();
  detail::crashArmed.store(false, std::memory_order_relaxed);
}

void detail::CrashIfArmed(std::string_view name) {
  bool crash;
  {
    std::lock_guard<std::mutex> lock(planMutex);
    // The flag only says that some point is armed; this comparison tells whether it is this one.
    crash = name == armedCrashPoint;
  }
  if (crash) ::_exit(kCrashExitStatus);
}

}  // namespace platform
