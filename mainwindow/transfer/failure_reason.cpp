/*
 * Turns the facts of a failed fetch into one short text. DescribeFailure looks first at the flags,
 * which record causes more exact than libcurl's own verdict, and turns to the CURLcode when none
 * is set. Some codes cover several causes, and the small helpers split those by the final address,
 * by whether a connection stood, or by errno. No state is kept between calls, and a code without a
 * text of its own gets libcurl's wording.
 */
#include "mainwindow/transfer/failure_reason.h"

#include <cerrno>
#include <string_view>

namespace transfer {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSchemeCharacter(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme of an address in lower case ("http"); empty when it names none.
std::string SchemeOf(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsAsciiLetter(url[0])) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!IsSchemeCharacter(c)) return {};
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

// libcurl answers "unsupported protocol" both for a scheme it was told to refuse and
// for a reply that is no HTTP at all (HTTP/0.9 is off); the address tells them apart.
std::string UnsupportedProtocol(const std::string& effectiveUrl) {
  std::string scheme = SchemeOf(effectiveUrl);
  // EasyHandles allows both of these, so neither can be the refused scheme; a change to its list
  // of allowed schemes must be matched here.
  if (scheme == "http" || scheme == "https") return "not an HTTP reply";
  return scheme.empty() ? "refused scheme" : "refused scheme " + scheme;
}

std::string TimedOut(bool connected) { return connected ? "timed out" : "connect timed out"; }

std::string CouldNotConnect(long osErrno) {
  return osErrno == ECONNREFUSED ? "connection refused" : "could not connect";
}

std::string ReceiveFailed(long osErrno) {
  return osErrno == ECONNRESET ? "connection reset" : "receive failed";
}

}  // namespace

std::string DescribeFailure(const FailureFacts& facts) {
  // The flags go before the code because a transfer stopped from within a callback ends with a
  // general code, such as a write error, that would hide the cause.
  if (facts.headersTooLarge || facts.headerLineTooLong) return "headers too large";
  if (facts.httpError) return "HTTP " + std::to_string(facts.httpStatus);
  if (facts.redirectWithoutLocation) return "redirect without location";
  if (facts.conflictingLength) return "conflicting Content-Length";
  if (facts.bodyTooLarge) return "body too large";
  if (facts.bodyWriteFailed) return "cannot write body file";
  switch (facts.code) {
    case CURLE_HTTP_RETURNED_ERROR:
      return "HTTP " + std::to_string(facts.httpStatus);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return UnsupportedProtocol(facts.effectiveUrl);
    case CURLE_URL_MALFORMAT:
      return "bad address";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "unknown host";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "unknown proxy";
    case CURLE_COULDNT_CONNECT:
      return CouldNotConnect(facts.osErrno);
    case CURLE_OPERATION_TIMEDOUT:
      return TimedOut(facts.connected);
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_FILESIZE_EXCEEDED:
      return "body too large";
    case CURLE_PARTIAL_FILE:
      return "body cut short";
    case CURLE_GOT_NOTHING:
      return "empty reply";
    case CURLE_WEIRD_SERVER_REPLY:
      return "not an HTTP reply";
    case CURLE_RECV_ERROR:
      return ReceiveFailed(facts.osErrno);
    case CURLE_SEND_ERROR:
      return "send failed";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "certificate refused";
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS failed";
    default:
      return curl_easy_strerror(facts.code);
  }
}

}  // namespace transfer
