// Swap names of interface file deletions.
#include <cmath>
#include <cstdio>
#include <string>

#include "logfiles/file.h"
#include "logfiles/random.h"
#include "logfiles/state.h"
#include "platform/files.h"
#include "platform/join_path.h"

namespace File {

namespace {

// The attempt number is part of the name, so every attempt tries a new name: only
// stale swap files of a great many failed deletions, or a temporary directory that
// cannot be searched, could use them all up.
constexpr int kSwapAttempts = 100;

std::string UpperHex(long number) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%lX", static_cast<unsigned long>(number));
  return buffer;
}

// The name as the folder lists it, or as written when the file is gone.
std::string FileNameOf(const std::string& path) {
  std::string stored = platform::StoredFileName(path);
  if (!stored.empty()) return stored;
  size_t last = path.rfind('\\');
  return last == std::string::npos ? path : path.substr(last + 1);
}

}  // namespace

std::string AllocateInterfaceSwap(std::string path) {
  std::string prefix = platform::JoinPath(detail::state().interfaceTempDir, "DVQ." + FileNameOf(path) + ".");
  for (int attempt = 1; attempt <= kSwapAttempts; ++attempt) {
    long random = std::lround(detail::NextRandom() * 4095.0);
    std::string candidate = prefix + UpperHex(attempt) + "." + UpperHex(random) + ".TMP";
    if (!platform::FileExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace File
