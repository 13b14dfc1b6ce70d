#include "mainwindow/transfer/body_transfer.h"

#include "mainwindow/transfer/failure_reason.h"

namespace transfer {

namespace {

constexpr const char* kAllowedSchemes = "http,https";
// Far above any real response's headers; a server that sends more is not serving a page.
constexpr int64_t kMaxHeaderBytes = 64 * 1024;

}  // namespace

BodyTransfer::BodyTransfer(FetchId id, const std::string& url, const std::string& destinationHostPath,
                           const FetchOptions& options)
    : id_(id), maxBodyBytes_(options.maxBodyBytes), syncBody_(options.syncBody) {
  if (url.empty()) {
    setupFailure_ = "no address";
    return;
  }
  handle_ = curl_easy_init();
  if (!handle_ || !Configure(url, options)) {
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
  body_.Close();
  if (!handedOver_ && !bodyPath_.empty()) platform::RemoveHost(bodyPath_);
}

bool BodyTransfer::Configure(const std::string& url, const FetchOptions& options) {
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
  // An error status ends the transfer before any of the error page is written.
  set(CURLOPT_FAILONERROR, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytes));
  set(CURLOPT_LOW_SPEED_TIME, stallSeconds < 1 ? 1L : stallSeconds);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(options.transferTimeout).count()));
  // Ends a declared oversized body before it is read; an undeclared one is counted.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  set(CURLOPT_USERAGENT, options.userAgent.c_str());
  set(CURLOPT_WRITEFUNCTION, &BodyTransfer::WriteBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  set(CURLOPT_HEADERFUNCTION, &BodyTransfer::TakeHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(this));
  return ok;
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
  return line.size();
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
  if (code != CURLE_OK || headersTooLarge_ || bodyTooLarge_ || bodyWriteFailed_) {
    return Failed(DescribeCurlFailure(code));
  }
  if (syncBody_ && !body_.Sync()) return Failed("cannot write body file");
  body_.Close();
  handedOver_ = true;
  FetchResult result;
  result.id = id_;
  result.ok = true;
  result.bodyPath = bodyPath_;
  result.bytes = bytes_;
  char* contentType = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
    result.contentType = contentType;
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

std::string BodyTransfer::DescribeCurlFailure(CURLcode code) const {
  FailureFacts facts;
  facts.code = code;
  facts.headersTooLarge = headersTooLarge_;
  facts.bodyTooLarge = bodyTooLarge_;
  facts.bodyWriteFailed = bodyWriteFailed_;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &facts.httpStatus);
  curl_easy_getinfo(handle_, CURLINFO_OS_ERRNO, &facts.osErrno);
  char* effectiveUrl = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl) {
    facts.effectiveUrl = effectiveUrl;
  }
  curl_off_t connectMicros = 0;
  curl_easy_getinfo(handle_, CURLINFO_CONNECT_TIME_T, &connectMicros);
  facts.connected = connectMicros > 0;
  return DescribeFailure(facts);
}

}  // namespace transfer
