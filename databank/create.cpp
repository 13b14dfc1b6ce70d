// Databanks as wholes: creation with the marker lines, deletion, free file names.
#include "databank/data.h"
#include "databank/swap.h"
#include "databank/writer.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/timetext.h"
#include "platform/winpath.h"

namespace Data {

namespace {

const char kFlagKey[] = "INTERNAL FLAG";
const char kLive[] = "EXISTS!";

// Writes the marker lines into a new, empty file under the databank's lock, so that
// a file another writer created and filled meanwhile is never emptied. They go to the
// end as it stands at the write: a program that takes no lock may have appended since.
bool WriteMarkerLines(const std::string& path) {
  auto locked = detail::LockedDatabank::Open(path, /*create=*/true);
  if (!locked) return false;
  auto info = locked->Info();
  if (!info || info->size != 0) return false;
  platform::ClockReading now = platform::host().Now();
  std::string markers = std::string(kFlagKey) + " = " + kLive + "\r\nTDS = " + platform::TimeText(now) + " " +
                        platform::DateText(now) + "\r\n";
  bool takenBack = false;
  return locked->file().WriteAtEnd(markers, takenBack);
}

}  // namespace

void CreateDatabank(std::string databank) {
  std::string path = ResolveDatabankPath(databank);
  if (path.empty() || path.back() == '\\') return;
  if (!platform::FileExists(path)) {
    detail::AwaitSwapOfMissingDatabank(databank, path);
    if (WriteMarkerLines(path) || !platform::FileExists(path)) return;
  }
  if (Query(databank, "TDS").empty()) Set(databank, "TDS", platform::ModificationTimeText(path));
  if (Query(databank, kFlagKey) != kLive) Set(databank, kFlagKey, kLive);
}

void DeleteDatabank(std::string databank) {
  std::string path = ResolveDatabankPath(databank);
  if (path.empty() || !platform::FileExists(path)) return;
  if (platform::AsciiUpper(Query(databank, "Unreal delete")) == "YES") {
    Set(databank, kFlagKey, "DELETED!");
    return;
  }
  // Removed under the lock: a writer of ours that waits for it then finds the
  // databank gone instead of writing into a file that no longer has a name.
  if (auto locked = detail::LockedDatabank::Open(path, /*create=*/false)) {
    platform::RemoveHost(locked->file().hostPath());
  }
}

std::string NextFreeFileName(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  for (int64_t n = 1;; ++n) {
    std::string candidate = directory + std::to_string(n);
    if (!platform::FileExists(candidate)) return candidate;
  }
}

}  // namespace Data
