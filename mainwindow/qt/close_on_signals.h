// Closes a window when the program is asked to stop (SIGINT, SIGTERM), so that its
// unload event runs as for a close by the user and the program unregisters.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <memory>

namespace Window {

class CloseOnSignals : public QObject {
  Q_OBJECT

 public:
  // One instance at a time; the previous signal handling comes back when it ends.
  explicit CloseOnSignals(QWidget& window);
  ~CloseOnSignals() override;

 private:
  QWidget& window_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace Window
