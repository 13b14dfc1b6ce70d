// The header lines of the responses of one fetch, as libcurl hands them over one by
// one (redirects included): what the last response says about its status, its
// validators, when to ask again, and whether it contradicts itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/transfer/validators.h"

namespace transfer {

class ResponseHeaders {
 public:
  // One header line with its line end; a status line starts a new response.
  void Take(std::string_view line);

  // The status of the response being read; 0 before its status line.
  int status() const { return status_; }
  // The blank line that ends the response's headers has arrived.
  bool complete() const { return complete_; }
  bool hasLocation() const { return hasLocation_; }
  // Two Content-Length headers with different values: the body's end is unknown.
  bool conflictingLength() const { return conflictingLength_; }
  const Validators& validators() const { return validators_; }
  // Retry-After as seconds from now, from either of its forms; nullopt when absent or
  // unreadable.
  std::optional<std::chrono::seconds> retryAfter() const;

 private:
  void TakeField(std::string_view name, std::string_view value);

  int status_ = 0;
  bool complete_ = false;
  bool hasLocation_ = false;
  bool conflictingLength_ = false;
  std::optional<std::string> contentLength_;
  Validators validators_;
  std::string retryAfterText_;
  std::string dateText_;
};

}  // namespace transfer
