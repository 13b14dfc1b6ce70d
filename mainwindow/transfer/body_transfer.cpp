#include "mainwindow/transfer/body_transfer.h"

#include "mainwindow/transfer/failure_reason.h"

namespace transfer {

namespace {

constexpr const char* kAllowedSchemes = "http,https";
// Far above any real response's headers; a server that sends more is not serving a page.
constexpr int64_t kMaxHeaderBytes = 64 * 1024;

}  // namespace

BodyTransfer::BodyTransfer(FetchId id, const std::string& url, const std::string& destinationHostPath,
                           const FetchOptions& options, const Validators& conditions)
    : id_(id),
      maxBodyBytes_(options.maxBodyBytes),
      syncBody_(options.syncBody),
      conditional_(!conditions.empty()) {
  if (url.empty()) {
    setupFailure_ = "no address";
    return;
  }
  handle_ = curl_easy_init();
  if (!handle_ || !Configure(url, options, conditions)) {
    setupFailure_ = "cannot set up the transfer";
    return;
  }
  bodyPath_ = platform::HiddenSiblingPath(destinationHostPath, "part");
  body_ = platform::File::OpenHost(bodyPath_, platform::OpenMode::kCreateNew, false);
  if (!body_.ok()) {
    bodyPath_.clear();
    setupFailure_ = "cannot write body file";
  }
}

BodyTransfer::~BodyTransfer() {
  if (handle_) curl_easy_cleanup(handle_);
  curl_slist_free_all(requestHeaders_);
  body_.Close();
  if (!handedOver_ && !bodyPath_.empty()) platform::RemoveHost(bodyPath_);
}

bool BodyTransfer::Configure(const std::string& url, const FetchOptions& options,
                             const Validators& conditions) {
  long stallSeconds = static_cast<long>(options.stallTimeout.count());
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle_, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  // Every encoding that libcurl decodes; the body file gets the decoded bytes.
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytes));
  set(CURLOPT_LOW_SPEED_TIME, stallSeconds < 1 ? 1L : stallSeconds);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(options.transferTimeout).count()));
  // Ends a declared oversized body before it is read; an undeclared one is counted.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  set(CURLOPT_USERAGENT, options.userAgent.c_str());
  // libcurl sends with MSG_NOSIGNAL, so a dropped connection fails the fetch without
  // SIGPIPE; left to itself it would also set SIGPIPE aside and back around every call,
  // some ten system calls per page. The resolver runs on a thread and needs no alarm.
  set(CURLOPT_NOSIGNAL, 1L);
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
  if (requestHeaders_) set(CURLOPT_HTTPHEADER, requestHeaders_);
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
  body_.Close();
  handedOver_ = true;
  FetchResult result;
  result.id = id_;
  result.ok = true;
  result.bodyPath = bodyPath_;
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
  body_.Close();
  if (!bodyPath_.empty()) platform::RemoveHost(bodyPath_);
  bodyPath_.clear();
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
