// The page indexer's window in Qt Widgets. It only lays out the controls and hands
// their events to the Indexer; everything the window does lives there.
#pragma once

#include <QWidget>
#include <functional>

#include "mainwindow/indexer.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace Window {

class MainWindow : public QWidget, public WindowHooks {
  Q_OBJECT

 public:
  // endProgram ends the program once control is back in the event loop; by default
  // it quits the application. observer may be null.
  explicit MainWindow(PageFetcher& fetcher, ScanObserver* observer = nullptr,
                      std::function<void()> endProgram = {});
  ~MainWindow() override;

  // The load event; runs before the window is first shown.
  void Load();
  Indexer& indexer() { return indexer_; }

  void SetCaption(const std::string& caption) override;
  void ShowAddress(const std::string& address) override;
  int16_t WindowState() const override;
  void SetWindowState(int16_t state) override;
  void LetEventsRun() override;
  void EndProgram() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayOut();
  void InstallPlatformHooks();
  void ScanClicked();
  void AddUrlClicked();

  Indexer indexer_;
  std::function<void()> endProgram_;
  bool loaded_ = false;
  QPushButton* cScan_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* lURL_ = nullptr;
  QPlainTextEdit* tURL_ = nullptr;
  QPushButton* cAddURL_ = nullptr;
  QScrollBar* vScroll_ = nullptr;
  QLineEdit* tCurrent_ = nullptr;
};

}  // namespace Window
