// One fetch of an http or https address whose body streams into a file staged for its
// destination. It holds a libcurl handle taken from the kept ones, and the body file;
// the fetcher drives the handle. Destroyed unfinished or failed, it drops the body. Given validators, it asks
// only for a page that has changed since.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>

#include "mainwindow/transfer/easy_handles.h"
#include "mainwindow/transfer/failure_reason.h"
#include "mainwindow/transfer/fetch_options.h"
#include "mainwindow/transfer/fetch_result.h"
#include "mainwindow/transfer/response_headers.h"
#include "mainwindow/transfer/validators.h"
#include "platform/staged_file.h"

namespace transfer {

class BodyTransfer {
 public:
  // The handle goes back to handles when the transfer is destroyed, which must be
  // after no multi handle holds it any more.
  BodyTransfer(FetchId id, const std::string& url, const std::string& destinationHostPath,
               const FetchOptions& options, EasyHandles& handles, const Validators& conditions = {});
  ~BodyTransfer();
  BodyTransfer(const BodyTransfer&) = delete;
  BodyTransfer& operator=(const BodyTransfer&) = delete;

  // Empty when the transfer is ready to run; else why it cannot.
  const std::string& setupFailure() const { return setupFailure_; }
  CURL* handle() const { return handle_; }
  FetchId id() const { return id_; }
  // Body bytes received so far.
  int64_t bytes() const { return bytes_; }
  // Whether any of the request has gone out: before that, the server has seen nothing.
  bool RequestSent() const;

  // The result once libcurl has ended the transfer with code. On success the body
  // file is handed to the caller; on failure it is removed.
  FetchResult Finish(CURLcode code);
  // After Finish: why it failed, and the wait the server asked for.
  const FailureFacts& failure() const { return failure_; }
  std::optional<std::chrono::seconds> retryAfter() const { return headers_.retryAfter(); }

 private:
  static size_t WriteBody(char* data, size_t size, size_t count, void* self);
  static size_t TakeHeader(char* data, size_t size, size_t count, void* self);
  size_t Write(const char* data, size_t count);
  size_t CountHeader(std::string_view line);
  bool Configure(const std::string& url, const Validators& conditions);
  // Refuses a response by its headers, before any of its body is written.
  bool Acceptable();
  FetchResult Failed(std::string reason);
  FetchResult Unchanged();
  void GatherFailure(CURLcode code);

  FetchId id_;
  EasyHandles& handles_;
  CURL* handle_ = nullptr;
  platform::StagedFile body_;
  int64_t bytes_ = 0;
  int64_t maxBodyBytes_;
  bool syncBody_;
  int64_t headerBytes_ = 0;  // of the response being read
  bool headersTooLarge_ = false;
  ResponseHeaders headers_;
  FailureFacts refusal_;  // what Acceptable found wrong
  FailureFacts failure_;
  curl_slist* requestHeaders_ = nullptr;
  bool conditional_ = false;
  bool bodyTooLarge_ = false;
  bool bodyWriteFailed_ = false;
  std::string setupFailure_;
};

}  // namespace transfer
