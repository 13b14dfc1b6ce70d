#include "mainwindow/transfer/server_names.h"

#include <curl/curl.h>

#include <string_view>

namespace transfer {

namespace {

std::string Parsed(const std::string& url) {
  std::string server;
  CURLU* parsed = curl_url();
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(),
                             CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) server = host;
    if (curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      server += ":" + std::string(port);
    }
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parsed);
  return server;
}

bool IsAuthorityCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == ':';
}

// Far below libcurl's bound on an address's length.
constexpr size_t kLongestPlain = 64 * 1024;

// "http://" or "https://" and an authority of a host name or address and a port alone,
// in an address of visible ASCII only; empty for any other form, which is parsed.
std::string_view PlainPrefix(std::string_view url) {
  if (url.size() > kLongestPlain) return {};
  for (char c : url) {
    if (c <= ' ' || c >= '\x7f') return {};
  }
  size_t start = url.starts_with("http://") ? 7 : url.starts_with("https://") ? 8 : 0;
  if (start == 0) return {};
  size_t end = start;
  while (end < url.size() && IsAuthorityCharacter(url[end])) ++end;
  if (end == start || (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#')) return {};
  return url.substr(0, end);
}

}  // namespace

std::string ServerNames::Of(const std::string& url) {
  std::string_view prefix = PlainPrefix(url);
  if (!prefix.empty() && prefix == lastPrefix_) return lastServer_;
  std::string server = Parsed(url);
  // Only a parse that succeeded speaks for the authority alone.
  if (!prefix.empty() && !server.empty()) {
    lastPrefix_ = prefix;
    lastServer_ = server;
  }
  return server;
}

}  // namespace transfer
