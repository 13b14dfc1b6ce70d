// What one fetch came to.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/transfer/validators.h"
#include "platform/staged_file.h"

namespace transfer {

using FetchId = uint64_t;

struct FetchResult {
  FetchId id = 0;
  bool ok = false;
  // Why the fetch failed, short enough for a progress line ("HTTP 404", "timed out").
  std::string reason;
  // The whole body, staged for the destination: the caller places it or drops it. Not
  // ok when the fetch failed: a failed fetch leaves no file behind.
  platform::StagedFile body;
  int64_t bytes = 0;
  // The server answered a conditional request with 304: the stored page is current,
  // and there is no body file.
  bool notModified = false;
  // The validators of the page as the server sent them with it.
  Validators validators;
  std::string contentType;  // the Content-Type header of the final response
};

}  // namespace transfer
