// The search field's pause timer on the Qt event loop.
#pragma once

#include <QObject>
#include <functional>

#include "mainwindow/search_field.h"

class QTimer;

namespace Window {

class QtDebounceTimer : public DebounceTimer {
 public:
  explicit QtDebounceTimer(QObject* parent);
  void Start(int millis, std::function<void()> done) override;
  void Stop() override;

 private:
  QTimer* timer_;
  std::function<void()> done_;
};

}  // namespace Window
