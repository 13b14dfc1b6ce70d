/*
 * Turns SIGINT and SIGTERM into a flag that LetEventsRun polls, so that onClose_ runs in the
 * normal flow of the program and not inside the signal handler, where few calls are allowed.
 */
#include "mainwindow/cli/console_window.h"

namespace Window {

namespace {

volatile std::sig_atomic_t closeRequested = 0;

void RequestClose(int signal) { closeRequested = signal; }

}  // namespace

void ConsoleWindow::CatchCloseSignals() {
  if (catching_) return;
  catching_ = true;
  closeRequested = 0;
  struct sigaction action {};
  action.sa_handler = RequestClose;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

ConsoleWindow::~ConsoleWindow() {
  if (!catching_) return;
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

void ConsoleWindow::LetEventsRun() {
  if (onEvents_) onEvents_();
  if (closeRequested == 0 || closing_) return;
  // Set before onClose_ runs, so that a callback which itself calls LetEventsRun does not close
  // twice.
  closing_ = true;
  closeSignal_ = closeRequested;
  onClose_();
}

}  // namespace Window
