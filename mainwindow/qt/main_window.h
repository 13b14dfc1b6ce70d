// The page indexer's window in Qt Widgets. The controls of the suite's Windows form make its
// top strip, where they always were; beside them stand the actions, the progress and
// Stop, below them the table of entries and the status bar. It only lays out the
// controls and hands their events to the Indexer and the entry table.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "mainwindow/entry_table.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search_field.h"
#include "mainwindow/shown_entries.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTableView;
class QToolButton;

namespace Window {

class AddDialog;
class EntriesModel;

class MainWindow : public QWidget, public WindowHooks, private ScanObserver {
  Q_OBJECT

 public:
  // endProgram ends the program once control is back in the event loop; by default
  // it quits the application. observer may be null. searchTimer times the search
  // field's pauses; by default a timer on the event loop.
  explicit MainWindow(PageFetcher& fetcher, ScanObserver* observer = nullptr,
                      std::function<void()> endProgram = {}, DebounceTimer* searchTimer = nullptr);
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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScanBegins(int32_t count) override;
  void EntryDone(const EntryReport& report) override;

  void LayOutStrip();
  void LayOutAround();
  QLayout* LayOutSearch(DebounceTimer* searchTimer);
  void CreateActions();
  void InstallPlatformHooks();
  void RestoreGeometry();
  void ShowEntries();
  void ScanClicked();
  void RunScan(ScanMode mode);
  void ScanEnded(const ScanSummary& summary);
  void AddUrlClicked();
  void OpenEntry(int row);
  void CopyAddress();
  void AddressesAdded(int listLength);

  Indexer indexer_;
  ScanObserver* observer_;
  std::function<void()> endProgram_;
  bool loaded_ = false;
  EntryTable entries_;
  ShownEntries shown_;
  std::unique_ptr<DebounceTimer> ownSearchTimer_;
  std::unique_ptr<SearchField> search_;
  QLineEdit* searchBox_ = nullptr;
  QLabel* searchMessage_ = nullptr;
  QPushButton* cScan_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* lURL_ = nullptr;
  QPlainTextEdit* tURL_ = nullptr;
  QPushButton* cAddURL_ = nullptr;
  QScrollBar* vScroll_ = nullptr;
  QLineEdit* tCurrent_ = nullptr;
  QAction* addAction_ = nullptr;
  QAction* refreshAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* openAction_ = nullptr;
  QToolButton* addButton_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QPushButton* stop_ = nullptr;
  QProgressBar* progress_ = nullptr;
  EntriesModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  AddDialog* addDialog_ = nullptr;
};

}  // namespace Window
