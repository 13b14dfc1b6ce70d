// Module state of Data: one instance for the life of the program.
#pragma once

#include <string>

#include "databank/caches.h"
#include "databank/file_memo.h"

namespace Data::detail {

struct State {
  std::string tempDir;
  std::string runPath;
  bool ioLogOn = false;
  bool noCache = false;
  bool noCacheFill = false;
  bool initialising = false;
  std::string memoName;
  std::string memoPath;
  Caches caches;
  FileMemos memos;
};

State& state();

// Whether the write cache takes part (neither switch on).
inline bool WriteCacheOn() { return !state().noCache && !state().noCacheFill; }

// Writes an IO log line when logging is on.
void IoLog(std::string text);

}  // namespace Data::detail
