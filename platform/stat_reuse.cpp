#include "platform/stat_reuse.h"

#include <algorithm>
#include <atomic>

#include "platform/host.h"

namespace platform {

namespace {

std::atomic<uint64_t> ownChanges{0};
thread_local StatReuse* innermost = nullptr;

// A scan asks a handful of databanks; more paths than this are not worth a search.
constexpr size_t kMaxRecentPaths = 16;

}  // namespace

StatReuse::StatReuse(double maxAgeSeconds) : maxAgeSeconds_(maxAgeSeconds), outer_(innermost) {
  innermost = this;
}

StatReuse::~StatReuse() { innermost = outer_; }

std::optional<FileInfo> StatReuse::Stat(std::string_view winPath) {
  // Both taken before the stat, so that a change during it ends the reuse.
  const double now = host().ElapsedSeconds();
  const uint64_t changes = ownChanges.load(std::memory_order_acquire);
  auto recent =
      std::find_if(recent_.begin(), recent_.end(), [&](const Recent& r) { return r.winPath == winPath; });
  if (recent != recent_.end() && recent->ownChanges == changes && now - recent->takenAt < maxAgeSeconds_) {
    return recent->info;
  }
  std::optional<FileInfo> info = StatFile(winPath);
  if (!info) {
    if (recent != recent_.end()) recent_.erase(recent);
    return info;
  }
  if (recent == recent_.end()) {
    if (recent_.size() == kMaxRecentPaths) recent_.clear();
    recent = recent_.insert(recent_.end(), Recent{std::string(winPath), {}, 0, 0});
  }
  recent->info = *info;
  recent->takenAt = now;
  recent->ownChanges = changes;
  return info;
}

std::optional<FileInfo> RecentStatFile(std::string_view winPath) {
  return innermost != nullptr ? innermost->Stat(winPath) : StatFile(winPath);
}

void detail::NoteOwnChange() { ownChanges.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace platform
