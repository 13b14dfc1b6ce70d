/*
 * Reads response headers line by line into the facts a fetch needs. Take sorts a line into status
 * line, closing blank line or field; TakeField stores the fields of interest, matching names
 * without regard to case. A new status line wipes what came before, so after redirects the getters
 * speak of the last response. Retry-After and Date are kept as text and turned into a wait only
 * when retryAfter is called, so their order in the response does not matter.
 */
#include "mainwindow/transfer/response_headers.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace transfer {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "HTTP/1.1 503 Slow down" gives 503; 0 when the line holds no status.
int StatusOf(std::string_view line) {
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  // At most three characters are taken, so "HTTP/2 200\r\n" gives "200" without its line end; a
  // rest such as "20\r" fails the full-length check below.
  std::string_view code = line.substr(blank + 1, 3);
  int status = 0;
  auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), status);
  return error == std::errc() && end == code.data() + code.size() ? status : 0;
}

std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must fill the text and not be negative: "7" passes, while "-5", "soon" and "7s"
  // give nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0)
    return std::nullopt;
  return number;
}

std::optional<int64_t> EpochSeconds(std::string_view date) {
  time_t seconds = curl_getdate(std::string(date).c_str(), nullptr);
  if (seconds < 0) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

}  // namespace

void ResponseHeaders::Take(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") {
    *this = ResponseHeaders();
    status_ = StatusOf(line);
    return;
  }
  std::string_view trimmed = Trimmed(line);
  if (trimmed.empty()) {
    complete_ = true;
    return;
  }
  size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return;
  TakeField(Trimmed(trimmed.substr(0, colon)), Trimmed(trimmed.substr(colon + 1)));
}

void ResponseHeaders::TakeField(std::string_view name, std::string_view value) {
  if (SameName(name, "Location")) {
    hasLocation_ = hasLocation_ || !value.empty();
  } else if (SameName(name, "Content-Length")) {
    // Lengths are compared as text, and once two differ the flag stays up until the next status
    // line: 50 then 100 sets it, 5 then 5 does not.
    conflictingLength_ = conflictingLength_ || (contentLength_ && *contentLength_ != value);
    contentLength_ = std::string(value);
  } else if (SameName(name, "ETag")) {
    validators_.etag = value;
  } else if (SameName(name, "Last-Modified")) {
    validators_.lastModified = value;
  } else if (SameName(name, "Retry-After")) {
    retryAfterText_ = value;
  } else if (SameName(name, "Date")) {
    dateText_ = value;
  }
}

// The date form counts from the response's own Date, so no clock of this machine is
// needed and a server whose clock is off still gets the wait it asked for.
std::optional<std::chrono::seconds> ResponseHeaders::retryAfter() const {
  if (std::optional<int64_t> seconds = WholeNumber(retryAfterText_)) return std::chrono::seconds(*seconds);
  std::optional<int64_t> until = EpochSeconds(retryAfterText_);
  std::optional<int64_t> sent = EpochSeconds(dateText_);
  if (retryAfterText_.empty() || dateText_.empty() || !until || !sent) return std::nullopt;
  // With Date 18:00:00 and Retry-After 18:02:00 the wait is 120 seconds; a date already past gives
  // 0, which means at once, rather than a negative wait.
  return std::chrono::seconds(std::max<int64_t>(*until - *sent, 0));
}

}  // namespace transfer
