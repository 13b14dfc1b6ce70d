// The two services of the window layer that the library modules need: a modal
// warning and letting pending window events run. The Qt window installs hooks for
// both; without a window the warning goes to standard error and there are no
// events to run.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Shows the warning and returns once the user has acknowledged it.
using WarningHook = std::function<void(const std::string& title, const std::string& text)>;
using EventsHook = std::function<void()>;

// An empty hook restores the behaviour without a window.
void InstallWarningHook(WarningHook hook);
void InstallEventsHook(EventsHook hook);

// A modal message box with one OK button and the exclamation icon.
void ShowWarning(const std::string& title, const std::string& text);
void LetPendingEventsRun();

}  // namespace platform
