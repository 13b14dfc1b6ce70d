/*
 * Builds the fetch options from two environment variables; one that is unset or unusable leaves
 * its option at the default FetchOptions gives it.
 */
#include "mainwindow/transfer_page_fetcher.h"

#include <charconv>
#include <optional>
#include <string>

#include "platform/host.h"

namespace Window {

namespace {

// A whole number of seconds from 1 up, nullopt for anything else.
std::optional<int> SecondsFromEnvironment(const std::string& name) {
  std::optional<std::string> text = platform::host().Var(name);
  if (!text) return std::nullopt;
  int seconds = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
  // from_chars stops at the first character it cannot use, so the end check refuses "30s" and
  // "1.5"; an empty text, " 5" and "+5" already give an error.
  if (error != std::errc() || end != text->data() + text->size() || seconds < 1) return std::nullopt;
  return seconds;
}

}  // namespace

transfer::FetchOptions FetchOptionsFromEnvironment() {
  transfer::FetchOptions options;
  if (std::optional<int> connect = SecondsFromEnvironment("ZEL_HTTP_CONNECT_TIMEOUT")) {
    options.connectTimeout = std::chrono::seconds(*connect);
  }
  if (std::optional<int> stall = SecondsFromEnvironment("ZEL_HTTP_TIMEOUT")) {
    options.stallTimeout = std::chrono::seconds(*stall);
  }
  return options;
}

}  // namespace Window
