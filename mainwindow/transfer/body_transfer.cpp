#include "mainwindow/transfer/body_transfer.h"

#include "mainwindow/transfer/failure_reason.h"

namespace transfer {

namespace {

// Far above any real response's headers; a server that sends more is not serving a page.
constexpr int64_t kMaxHeaderBytes = 64 * 1024;

}  // namespace

BodyTransfer::BodyTransfer(FetchId id, const std::string& url, const std::string& destinationHostPath,
                           const FetchOptions& options, EasyHandles& handles, const Validators& conditions)
    : id_(id),
      handles_(handles),
      maxBodyBytes_(options.maxBodyBytes),
      syncBody_(options.syncBody),
      conditional_(!conditions.empty()) {
  if (url.empty()) {
    setupFailure_ = "no address";
    return;
  }
  handle_ = handles_.Take();
  if (!handle_ || !Configure(url, conditions)) {
    setupFailure_ = "cannot set up the transfer";
    return;
  }
  body_ = platform::StagedFile::For(destinationHostPath, "part");
  if (!body_.ok()) setupFailure_ = "cannot write body file";
}

BodyTransfer::~BodyTransfer() {
  handles_.Give(handle_);
  curl_slist_free_all(requestHeaders_);
}

// The options that differ from fetch to fetch; the handle has the shared ones. Request
// headers are set also when there are none, so that none stay from an earlier fetch.
bool BodyTransfer::Configure(const std::string& url, const Validators& conditions) {
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle_, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_WRITEFUNCTION, &BodyTransfer::WriteBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  set(CURLOPT_HEADERFUNCTION, &BodyTransfer::TakeHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(this));
  // The server's own texts go back unchanged: a date parsed and written again could
  // differ from what it compares.
  if (!conditions.etag.empty())
    requestHeaders_ = curl_slist_append(requestHeaders_, ("If-None-Match: " + conditions.etag).c_str());
  if (!conditions.lastModified.empty()) {
    requestHeaders_ =
        curl_slist_append(requestHeaders_, ("If-Modified-Since: " + conditions.lastModified).c_str());
  }
  set(CURLOPT_HTTPHEADER, requestHeaders_);
  return ok && conditional_ == (requestHeaders_ != nullptr);
}

bool BodyTransfer::RequestSent() const {
  long requestBytes = 0;
  return curl_easy_getinfo(handle_, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK || requestBytes > 0;
}

size_t BodyTransfer::WriteBody(char* data, size_t size, size_t count, void* self) {
  return static_cast<BodyTransfer*>(self)->Write(data, size * count);
}

size_t BodyTransfer::TakeHeader(char* data, size_t size, size_t count, void* self) {
  return static_cast<BodyTransfer*>(self)->CountHeader(std::string_view(data, size * count));
}

// Every response of a redirect chain starts with its status line and is bounded alone.
size_t BodyTransfer::CountHeader(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") headerBytes_ = 0;
  headerBytes_ += static_cast<int64_t>(line.size());
  if (headerBytes_ > kMaxHeaderBytes) {
    headersTooLarge_ = true;
    return 0;
  }
  headers_.Take(line);
  return Acceptable() ? line.size() : 0;
}

// An error status ends the transfer before any of the error page is written. A
// redirect that names no target, or a body of two declared lengths, is no page.
bool BodyTransfer::Acceptable() {
  refusal_.conflictingLength = headers_.conflictingLength();
  if (!headers_.complete() || refusal_.conflictingLength) return !refusal_.conflictingLength;
  const int status = headers_.status();
  refusal_.httpStatus = status;
  refusal_.httpError = status >= 400;
  refusal_.redirectWithoutLocation =
      status >= 300 && status < 400 && status != 304 && !headers_.hasLocation();
  return !refusal_.httpError && !refusal_.redirectWithoutLocation;
}

// Returning fewer bytes than given makes libcurl end the transfer with a write error.
size_t BodyTransfer::Write(const char* data, size_t count) {
  if (bytes_ + static_cast<int64_t>(count) > maxBodyBytes_) {
    bodyTooLarge_ = true;
    return 0;
  }
  if (!body_.Write(std::string_view(data, count))) {
    bodyWriteFailed_ = true;
    return 0;
  }
  bytes_ += static_cast<int64_t>(count);
  return count;
}

FetchResult BodyTransfer::Finish(CURLcode code) {
  GatherFailure(code);
  if (code != CURLE_OK || headersTooLarge_ || bodyTooLarge_ || bodyWriteFailed_) {
    return Failed(DescribeFailure(failure_));
  }
  if (headers_.status() == 304) return conditional_ ? Unchanged() : Failed("HTTP 304");
  if (syncBody_ && !body_.Sync()) return Failed("cannot write body file");
  body_.Rest();
  FetchResult result;
  result.id = id_;
  result.ok = true;
  result.body = std::move(body_);
  result.bytes = bytes_;
  result.validators = headers_.validators();
  char* contentType = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
    result.contentType = contentType;
  return result;
}

FetchResult BodyTransfer::Unchanged() {
  FetchResult result = Failed("");
  result.ok = true;
  result.notModified = true;
  result.validators = headers_.validators();
  return result;
}

FetchResult BodyTransfer::Failed(std::string reason) {
  body_.Discard();
  FetchResult result;
  result.id = id_;
  result.reason = std::move(reason);
  return result;
}

void BodyTransfer::GatherFailure(CURLcode code) {
  FailureFacts& facts = failure_;
  facts = refusal_;
  facts.code = code;
  facts.headerLineTooLong = code == CURLE_OUT_OF_MEMORY && !headers_.complete();
  facts.headersTooLarge = headersTooLarge_;
  facts.bodyTooLarge = bodyTooLarge_;
  facts.bodyWriteFailed = bodyWriteFailed_;
  if (!facts.httpError) curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &facts.httpStatus);
  curl_easy_getinfo(handle_, CURLINFO_OS_ERRNO, &facts.osErrno);
  char* effectiveUrl = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl) {
    facts.effectiveUrl = effectiveUrl;
  }
  curl_off_t connectMicros = 0;
  curl_easy_getinfo(handle_, CURLINFO_CONNECT_TIME_T, &connectMicros);
  facts.connected = connectMicros > 0;
}

}  // namespace transfer
