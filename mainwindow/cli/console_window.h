// The window hooks of a scan that runs without a window: a caption and address that
// nobody sees, a window state that stays as set, and "events" that are the signals
// asking the program to close.
#pragma once

#include <csignal>
#include <functional>

#include "mainwindow/window_hooks.h"

namespace Window {

class ConsoleWindow : public WindowHooks {
 public:
  // onClose runs once when SIGINT or SIGTERM has arrived, at the next LetEventsRun;
  // onEvents at every LetEventsRun, the moments the program is free for other work.
  explicit ConsoleWindow(std::function<void()> onClose, std::function<void()> onEvents = {})
      : onClose_(std::move(onClose)), onEvents_(std::move(onEvents)) {}
  ~ConsoleWindow() override;
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  // From here on SIGINT and SIGTERM close the program instead of killing it.
  void CatchCloseSignals();

  void SetCaption(const std::string&) override {}
  void ShowAddress(const std::string&) override {}
  int16_t WindowState() const override { return state_; }
  void SetWindowState(int16_t state) override { state_ = state; }
  void LetEventsRun() override;
  void EndProgram() override { ended_ = true; }

  bool ended() const { return ended_; }
  // The signal that closed the program; 0 when none did.
  int closeSignal() const { return closeSignal_; }

 private:
  std::function<void()> onClose_;
  std::function<void()> onEvents_;
  bool catching_ = false;
  bool closing_ = false;
  bool ended_ = false;
  int closeSignal_ = 0;
  int16_t state_ = 0;
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace Window
