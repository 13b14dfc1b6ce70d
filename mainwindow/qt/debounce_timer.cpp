/*
 * Each Start replaces the callback and restarts the single-shot timer, so of several quick Starts
 * only the last calls back.
 */
#include "mainwindow/qt/debounce_timer.h"

#include <QTimer>

namespace Window {

QtDebounceTimer::QtDebounceTimer(QObject* parent) : timer_(new QTimer(parent)) {
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, [this] {
    if (done_) done_();
  });
}

void QtDebounceTimer::Start(int millis, std::function<void()> done) {
  done_ = std::move(done);
  timer_->start(millis);
}

void QtDebounceTimer::Stop() { timer_->stop(); }

}  // namespace Window
