/*
 * Turns SIGINT and SIGTERM into a close of the window on the event loop, by way of a pipe that the
 * handler and the notifier share. The pipe is opened before the handlers are installed and closed
 * after the old ones are back.
 */
#include "mainwindow/qt/close_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

namespace Window {

namespace {

// A signal handler may only write to a pipe; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void WriteSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

CloseOnSignals::CloseOnSignals(QWidget& window) : window_(window) {
  // Non-blocking, so a full pipe cannot hang the handler and the read loop ends once the pipe is
  // empty. If this fails, notifier_ stays null and the signals keep their previous handling.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Emptying the pipe turns several waiting signals into one close.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    window_.close();
  });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

CloseOnSignals::~CloseOnSignals() {
  if (!notifier_) return;
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  notifier_.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace Window
