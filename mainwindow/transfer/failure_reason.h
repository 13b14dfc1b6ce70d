// Short texts for why a fetch failed, as a progress line shows them.
#pragma once

#include <curl/curl.h>

#include <string>

namespace transfer {

// What is known about a fetch that libcurl ended with an error.
struct FailureFacts {
  CURLcode code = CURLE_OK;
  long httpStatus = 0;
  long osErrno = 0;
  std::string effectiveUrl;  // the address of the last request, after redirects
  bool connected = false;
  bool headersTooLarge = false;
  bool bodyTooLarge = false;
  bool bodyWriteFailed = false;
  // Found in the response headers, which ended the transfer before any body.
  bool httpError = false;  // a status of 400 or above, in httpStatus
  bool redirectWithoutLocation = false;
  bool conflictingLength = false;
  // libcurl gave up on a single header line that it found too long.
  bool headerLineTooLong = false;
};

std::string DescribeFailure(const FailureFacts& facts);

}  // namespace transfer
