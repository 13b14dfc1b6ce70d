#include "logfiles/queue_replace.h"

#include <algorithm>
#include <string>

#include "platform/fault_injection.h"
#include "platform/lock_wait.h"

namespace File::detail {

namespace {

constexpr size_t kChunk = 1 << 16;

// The bytes of the old file from `from` on. Unless whole, only up to the last line
// end: what appenders have finished writing; a line still being written waits for the
// next round.
bool ReadAppended(platform::File& old, int64_t from, bool whole, std::string& lines) {
  lines.clear();
  char buffer[kChunk];
  for (;;) {
    int64_t n = old.ReadSome(from + static_cast<int64_t>(lines.size()), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    lines.append(buffer, static_cast<size_t>(n));
  }
  if (!whole) {
    size_t end = lines.rfind('\n');
    lines.resize(end == std::string::npos ? 0 : end + 1);
  }
  return true;
}

// Carries what was appended to the old file since `carried` to the new one.
bool CarryAppended(platform::File& old, int64_t& carried, platform::File& fresh, bool whole = false) {
  std::string lines;
  if (!ReadAppended(old, carried, whole, lines)) return false;
  if (lines.empty()) return true;
  if (!fresh.Write(lines)) return false;
  carried += static_cast<int64_t>(lines.size());
  return true;
}

// An appender that opened the old file before the rename may write to it until it
// closes it. The host tells when nobody has it open; when it cannot tell, a short
// quiet spell stands in. Then, or at the bound, the rest goes over whole.
void CarryUntilClosed(platform::File& old, int64_t& carried, platform::File& fresh) {
  int quietRounds = 0;
  platform::TryUntil(
      [&] {
        int64_t before = carried;
        CarryAppended(old, carried, fresh);
        std::optional<bool> openElsewhere = old.OpenElsewhere();
        if (openElsewhere) return !*openElsewhere;
        quietRounds = carried == before ? quietRounds + 1 : 0;
        return quietRounds >= 3;
      },
      platform::LockWaitSeconds());
  CarryAppended(old, carried, fresh, /*whole=*/true);
}

}  // namespace

bool ReplaceQueue(platform::File& queue, const RestWriter& writeRest) {
  const std::string& target = queue.hostPath();
  // Only the holder of the queue's lock gets here, so one name per file serves: what
  // stands under it was left by a deletion that died, and goes.
  std::string temporary = platform::HostDirectoryOf(target) + "/." + platform::HostBaseName(target) + ".new";
  platform::RemoveHost(temporary);
  platform::File fresh = platform::File::OpenHost(temporary, platform::OpenMode::kCreateNew, false);
  if (!fresh.ok()) return false;
  // Appends by path land in the new file once it is in place; ours come after each
  // other, so this one appends too.
  platform::File appended = platform::File::OpenHost(temporary, platform::OpenMode::kAppend, false);
  std::optional<int64_t> read;
  if (appended.ok() && appended.TryLockExclusive()) read = writeRest(fresh);
  int64_t carried = read.value_or(0);
  bool written = read && CarryAppended(queue, carried, appended) && fresh.Sync();
  if (written) {
    if (auto info = queue.Info()) platform::SetPermissionsHost(temporary, info->mode & 07777);
  }
  fresh.Close();
  if (!written || !platform::RenameHost(temporary, target)) {
    platform::RemoveHost(temporary);
    return false;
  }
  platform::SyncDirectoryOf(target);
  CarryUntilClosed(queue, carried, appended);
  return true;
}

}  // namespace File::detail
