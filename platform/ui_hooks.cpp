/*
 * Keeps one process-wide hook for warnings and one for events, and falls back to standard error or
 * to doing nothing while a hook is empty.
 */
#include "platform/ui_hooks.h"

#include <iostream>

namespace platform {

namespace {

WarningHook& warningHook() {
  static WarningHook hook;
  return hook;
}

EventsHook& eventsHook() {
  static EventsHook hook;
  return hook;
}

// Message texts carry CR LF line ends; a terminal wants LF.
std::string TerminalText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

void InstallWarningHook(WarningHook hook) { warningHook() = std::move(hook); }
void InstallEventsHook(EventsHook hook) { eventsHook() = std::move(hook); }

void ShowWarning(const std::string& title, const std::string& text) {
  if (warningHook()) {
    warningHook()(title, text);
    return;
  }
  std::cerr << title << ": " << TerminalText(text) << std::endl;
}

void LetPendingEventsRun() {
  // Calling an empty std::function would throw, so the hook is tested first.
  if (eventsHook()) eventsHook()();
}

}  // namespace platform
