/*
 * Lays environment values over the defaults of a fresh FetchOptions. Each value passes a strict
 * number parser, and the time-outs an upper limit as well; one that is unset or refused leaves its
 * default standing, without a message.
 */
#include "mainwindow/fetch_environment.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/process.h"

namespace Window {

namespace {

// A whole number from 1 up, nullopt for anything else.
std::optional<int64_t> PositiveFromEnvironment(const std::string& name) {
  std::optional<std::string> text = platform::host().Var(name);
  if (!text) return std::nullopt;
  int64_t number = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // from_chars skips no spaces, and the end check refuses a tail: "30" gives 30, while "30s", "
  // 30", "0", empty text and a number beyond 64 bits give nullopt.
  if (error != std::errc() || end != text->data() + text->size() || number < 1) return std::nullopt;
  return number;
}

// Seconds beyond what libcurl's millisecond time-outs hold read as not set.
std::optional<std::chrono::seconds> SecondsFromEnvironment(const std::string& name) {
  std::optional<int64_t> seconds = PositiveFromEnvironment(name);
  // 1,000,000 seconds make 10^9 milliseconds, which still fit a signed 32-bit count.
  if (!seconds || *seconds > 1'000'000) return std::nullopt;
  return std::chrono::seconds(*seconds);
}

}  // namespace

transfer::FetchOptions FetchOptionsFromEnvironment() {
  transfer::FetchOptions options;
  if (auto connect = SecondsFromEnvironment("ZEL_HTTP_CONNECT_TIMEOUT")) options.connectTimeout = *connect;
  if (auto stall = SecondsFromEnvironment("ZEL_HTTP_TIMEOUT")) options.stallTimeout = *stall;
  if (auto whole = SecondsFromEnvironment("ZEL_HTTP_MAX_TIME")) options.transferTimeout = *whole;
  if (auto body = PositiveFromEnvironment("ZEL_HTTP_MAX_BODY")) options.maxBodyBytes = *body;
  options.retries = kDefaultRetries;
  options.ownThread = platform::ProcessorsAvailable() > 1;
  return options;
}

}  // namespace Window
