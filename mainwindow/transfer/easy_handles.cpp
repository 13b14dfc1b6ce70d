#include "mainwindow/transfer/easy_handles.h"

#include <chrono>

namespace transfer {

namespace {

constexpr const char* kAllowedSchemes = "http,https";

}  // namespace

EasyHandles::~EasyHandles() {
  for (CURL* handle : kept_) curl_easy_cleanup(handle);
}

CURL* EasyHandles::Take() {
  if (!kept_.empty()) {
    CURL* handle = kept_.back();
    kept_.pop_back();
    return handle;
  }
  CURL* handle = curl_easy_init();
  if (handle && !ConfigureShared(handle)) {
    curl_easy_cleanup(handle);
    return nullptr;
  }
  return handle;
}

// The request headers go with the list their fetch frees; the data pointers with the
// fetch itself. Everything else a transfer leaves in the handle libcurl sets afresh
// when the handle starts its next one.
void EasyHandles::Give(CURL* handle) {
  if (!handle) return;
  bool cleared = curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr) == CURLE_OK &&
                 curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr) == CURLE_OK &&
                 curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr) == CURLE_OK;
  if (!cleared) {
    curl_easy_cleanup(handle);
    return;
  }
  kept_.push_back(handle);
}

bool EasyHandles::ConfigureShared(CURL* handle) const {
  const FetchOptions& options = options_;
  long stallSeconds = static_cast<long>(options.stallTimeout.count());
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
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
  return ok;
}

}  // namespace transfer
