// What one fetch came to.
#pragma once

#include <cstdint>
#include <string>

namespace transfer {

using FetchId = uint64_t;

struct FetchResult {
  FetchId id = 0;
  bool ok = false;
  // Why the fetch failed, short enough for a progress line ("HTTP 404", "timed out").
  std::string reason;
  // Host path of the hidden file beside the destination that holds the whole body;
  // the caller renames it into place or removes it. Empty when the fetch failed: a
  // failed fetch leaves no file behind.
  std::string bodyPath;
  int64_t bytes = 0;
  std::string contentType;  // the Content-Type header of the final response
};

}  // namespace transfer
