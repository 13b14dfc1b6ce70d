/*
 * Lays out the main window and joins the indexer, the entry table and the search field. RunScan
 * calls the indexer and goes on only when the scan is over; meanwhile ScanBegins and EntryDone
 * update the rows and the progress. entries_ holds the rows, shown_ says which of them the table
 * shows, and model_ gives both to Qt, so it must be told after either changes. Load comes before
 * normal use: until it is done, loaded_ keeps resizes from the indexer and the geometry from being
 * saved.
 */
#include "mainwindow/qt/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "mainwindow/qt/add_dialog.h"
#include "mainwindow/qt/debounce_timer.h"
#include "mainwindow/qt/entries_model.h"
#include "mainwindow/qt/snippet_delegate.h"
#include "mainwindow/scan_texts.h"
#include "mainwindow/search/find_pages.h"
#include "mainwindow/search/index_location.h"
#include "mainwindow/window_geometry.h"
#include "platform/ui_hooks.h"

namespace Window {

namespace {

// The strip is drawn in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;
// 4215 / 15 gives 281 pixels of width and 1245 / 15 gives 83 of height, both without a remainder.
constexpr int kStripWidth = 4215 / kTwipsPerPixel;
constexpr int kStripHeight = 1245 / kTwipsPerPixel;
// Room for the caption in a title bar, and for a few dozen entries.
const QSize kDefaultSize(780, 460);
const QSize kMinimumSize(480, 260);
// A query that cannot run is told in the colour of a failed row's text.
const QColor kProblemText(140, 0, 0);

// Whole division drops any part of a pixel. Label1's 120, 720, 1065, 195 become 8, 48, 71, 13.
QRect FromTwips(int left, int top, int width, int height) {
  return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

// Texts of the suite's single-byte code page.
QString ToQt(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
// A character outside Latin-1 is lost here, so only text within it comes back the same through
// ToQt.
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// For controls at a fixed place: they join no layout, so they stay where they are when the window
// is resized. The parent owns them.
template <typename Widget>
Widget* Control(QWidget* parent, const char* name, QRect twips, const QString& accessibleName) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  widget->setGeometry(twips);
  widget->setAccessibleName(accessibleName);
  return widget;
}

// For widgets that a layout places; returning the widget lets it be made, named and stored in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName) {
  widget->setObjectName(name);
  widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace

// The observer may be null. Without an endProgram the application quits when the program is to
// end.
MainWindow::MainWindow(PageFetcher& fetcher, ScanObserver* observer, std::function<void()> endProgram,
                       DebounceTimer* searchTimer)
    : QWidget(nullptr, Qt::Window),
      indexer_(*this, fetcher, this),
      observer_(observer),
      endProgram_(endProgram ? std::move(endProgram) : [] { QCoreApplication::quit(); }) {
  setObjectName("Window");
  setWindowTitle("Loading...");
  setAccessibleName(tr("Page indexer"));
  // The order counts: LayOutAround puts the actions of CreateActions on its buttons, and
  // LayOutSearch needs the Stop button, the table and the window's layout that LayOutAround makes.
  LayOutStrip();
  CreateActions();
  LayOutAround();
  // Position 1 lies between the row beside the strip and the table.
  static_cast<QVBoxLayout*>(layout())->insertLayout(1, LayOutSearch(searchTimer));
  InstallPlatformHooks();
}

MainWindow::~MainWindow() {
  // The table may still ask for rows while Qt takes the window down, after the entries
  // it shows have gone.
  table_->setModel(nullptr);
  // The warning hook holds this window as the parent of its box, so it must not outlive it.
  platform::InstallEventsHook({});
  platform::InstallWarningHook({});
}

// The controls of the suite's Windows form, where the form put them; the hidden ones among
// them lie outside the strip, as they always did.
void MainWindow::LayOutStrip() {
  // The size of the suite's 8-point dialog font, so texts fit the twips as drawn.
  QFont small = font();
  small.setPixelSize(11);
  // Set before the controls are made, so adjustSize measures the label's text in this font.
  setFont(small);
  cScan_ = Control<QPushButton>(this, "cScan", FromTwips(0, 0, 4215, 615), tr("Scan"));
  cScan_->setText("Scan");
  // The mnemonic without changing the button's text.
  cScan_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
  cScan_->setToolTip(tr("Fetch every listed page not stored yet (Alt+S)"));
  label1_ = Control<QLabel>(this, "Label1", FromTwips(120, 720, 1065, 195), tr("Scan state"));
  label1_->setText(kScanningLabel);
  label1_->adjustSize();  // sized to its text
  lURL_ = Control<QLabel>(this, "lURL", FromTwips(120, 960, 4005, 195), tr("Address being scanned"));
  // 1680 / 15 puts its top at pixel 112, below the strip's 83.
  tURL_ = Control<QPlainTextEdit>(this, "tURL", FromTwips(600, 1680, 2655, 1365), tr("Addresses to add"));
  tURL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tURL_->hide();
  cAddURL_ = Control<QPushButton>(this, "cAddURL", FromTwips(3360, 1680, 855, 255), tr("Add URL"));
  cAddURL_->setText("Add URL");
  cAddURL_->setEnabled(false);
  cAddURL_->hide();
  vScroll_ = Control<QScrollBar>(this, "VScroll", FromTwips(4320, 120, 255, 255), tr("Entry"));
  vScroll_->setOrientation(Qt::Vertical);
  // Load and ScanBegins raise this to the entry count. That leaves the value at 0, so tCurrent_
  // keeps its text until the value itself changes.
  vScroll_->setMaximum(0);
  vScroll_->hide();
  tCurrent_ = Control<QLineEdit>(this, "tCurrent", FromTwips(2880, 120, 1335, 285), tr("Current entry"));
  tCurrent_->setText("11");
  tCurrent_->hide();

  connect(cScan_, &QPushButton::clicked, this, &MainWindow::ScanClicked);
  connect(cAddURL_, &QPushButton::clicked, this, &MainWindow::AddUrlClicked);
  connect(vScroll_, &QScrollBar::valueChanged, this,
          [this](int value) { tCurrent_->setText(QString::number(value)); });
}

void MainWindow::CreateActions() {
  addAction_ = new QAction(tr("&Add addresses…"), this);
  addAction_->setObjectName("addAddresses");
  addAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  addAction_->setToolTip(tr("Add addresses to the list (Ctrl+N)"));
  addAction_->setIcon(QIcon::fromTheme("list-add"));
  addAction_->setShortcutContext(Qt::WindowShortcut);
  // A shortcut works only for an action that belongs to a widget; on the window, Ctrl+N works
  // wherever the focus is within it.
  addAction(addAction_);
  // Not modal: Stop and the table stay in reach while the dialog is open.
  connect(addAction_, &QAction::triggered, this, [this] {
    // The one dialog is used again each time. It may be open behind other windows, where show
    // alone does nothing, so it is also raised and activated.
    addDialog_->show();
    addDialog_->raise();
    addDialog_->activateWindow();
  });

  refreshAction_ = new QAction(tr("&Refresh stored pages"), this);
  refreshAction_->setObjectName("refreshPages");
  refreshAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  refreshAction_->setToolTip(
      tr("Ask again for every stored page and keep each unless a newer one comes (Ctrl+R)"));
  refreshAction_->setIcon(QIcon::fromTheme("view-refresh"));
  refreshAction_->setShortcutContext(Qt::WindowShortcut);
  addAction(refreshAction_);
  // Runs through the same RunScan as the Scan button, so both kinds of scan end alike.
  connect(refreshAction_, &QAction::triggered, this, [this] { RunScan(ScanMode::kRefresh); });

  copyAction_ = new QAction(tr("&Copy address"), this);
  copyAction_->setObjectName("copyAddress");
  copyAction_->setShortcut(QKeySequence::Copy);
  // Works while the focus is in the table, which gets this action later, so Ctrl+C in the search
  // field still copies the field's text.
  copyAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copyAction_, &QAction::triggered, this, &MainWindow::CopyAddress);

  openAction_ = new QAction(tr("&Open local copy"), this);
  openAction_->setObjectName("openLocalCopy");
  connect(openAction_, &QAction::triggered, this, [this] {
    if (table_->currentIndex().isValid()) OpenEntry(table_->currentIndex().row());
  });

  // Made after the action that shows it, which is fine because the lambda reads addDialog_ when it
  // runs, not when it is connected.
  addDialog_ = new AddDialog(this);
  connect(addDialog_, &AddDialog::Added, this, &MainWindow::AddressesAdded);
}

// Beside the strip the actions, the progress and Stop; below it the entries and the
// status bar, which take the room the window is given.
void MainWindow::LayOutAround() {
  addButton_ = Named(new QToolButton(this), "addButton", tr("Add addresses"));
  // The button takes its text, icon and tooltip from the action, and stays in step with it.
  addButton_->setDefaultAction(addAction_);
  addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  refreshButton_ = Named(new QToolButton(this), "refreshButton", tr("Refresh stored pages"));
  refreshButton_->setDefaultAction(refreshAction_);
  refreshButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  stop_ = Named(new QPushButton(tr("S&top"), this), "stop", tr("Stop the scan"));
  stop_->setToolTip(tr("End the scan; pages stored so far stay (Alt+T)"));
  stop_->setEnabled(false);
  // Scan has not returned yet when this is clicked; the click is handled when events are run
  // during the scan.
  connect(stop_, &QPushButton::clicked, this, [this] { indexer_.Stop(); });
  progress_ = Named(new QProgressBar(this), "progress", tr("Scan progress"));
  QSizePolicy keepRoom = progress_->sizePolicy();
  // The bar keeps its room while hidden, so the layout does not jump when a scan begins or ends.
  keepRoom.setRetainSizeWhenHidden(true);
  progress_->setSizePolicy(keepRoom);
  progress_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addButton_);
  buttons->addWidget(refreshButton_);
  buttons->addWidget(stop_);
  buttons->addStretch();
  auto* side = new QVBoxLayout;
  side->addLayout(buttons);
  side->addWidget(progress_);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 8, 0);
  // The strip's controls belong to no layout, so an empty block of 289 by 83 pixels keeps the
  // laid-out widgets off them.
  top->addSpacerItem(new QSpacerItem(kStripWidth + 8, kStripHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
  top->addLayout(side, 1);

  model_ = new EntriesModel(entries_, shown_, this);
  table_ = Named(new QTableView(this), "entries", tr("Entries"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  // Tab leaves the table instead of moving from cell to cell.
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(EntriesModel::kNumber, QHeaderView::ResizeToContents);
  header->resizeSection(EntriesModel::kTitle, 180);
  // The address column takes the width the others leave; ShowEntries hands that part to the match
  // column during a search.
  header->setSectionResizeMode(EntriesModel::kAddress, QHeaderView::Stretch);
  header->resizeSection(EntriesModel::kState, 250);
  header->resizeSection(EntriesModel::kLocalFile, 170);
  header->resizeSection(EntriesModel::kMatch, 330);
  table_->setColumnHidden(EntriesModel::kMatch, true);
  // The table does not take ownership of a delegate, so it is given the table as parent to be
  // deleted with it.
  table_->setItemDelegateForColumn(EntriesModel::kMatch, new SnippetDelegate(table_));
  // The context menu consists of the actions added to the table, in the order they are added.
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  table_->addAction(openAction_);
  table_->addAction(copyAction_);
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { OpenEntry(index.row()); });

  statusBar_ = Named(new QStatusBar(this), "statusBar", tr("Status"));
  statusBar_->setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addWidget(statusBar_);
  setMinimumSize(kMinimumSize);
  resize(kDefaultSize);
  // The chain goes on in LayOutSearch, from Stop to the search field and then the table.
  setTabOrder(cScan_, addButton_);
  setTabOrder(addButton_, refreshButton_);
  setTabOrder(refreshButton_, stop_);
}

// The search field above the table, and beside it what the search found or why it
// could not run: told there, never in a dialog, so typing goes on.
QLayout* MainWindow::LayOutSearch(DebounceTimer* searchTimer) {
  // A timer passed in stays the caller's and must outlive the search field that uses it; otherwise
  // the window makes and owns one.
  if (searchTimer == nullptr) {
    ownSearchTimer_ = std::make_unique<QtDebounceTimer>(this);
    searchTimer = ownSearchTimer_.get();
  }
  search_ = std::make_unique<SearchField>(
      *searchTimer,
      [](const std::string& query) {
        // The index path is looked up for each query, and an empty one is passed when there is
        // none.
        return search::FindPages(
            {query, search::IndexHostPath().value_or(""), kMostMatchesShown, kMatchOpen, kMatchClose});
      },
      [this] { ShowEntries(); });
  searchBox_ = Named(new QLineEdit(this), "search", tr("Search stored pages"));
  searchBox_->setPlaceholderText(tr("Search stored pages: words, \"a phrase\", prefix*, a OR b, -word"));
  searchBox_->setToolTip(
      tr("Find the stored pages that hold these words (Ctrl+F); Escape shows every entry"));
  searchBox_->setClearButtonEnabled(true);
  // textChanged also comes when the clear button or the Escape key empties the field, so Edited
  // hears of those as well.
  connect(searchBox_, &QLineEdit::textChanged, this,
          [this](const QString& text) { search_->Edited(text.toStdString()); });
  searchBox_->installEventFilter(this);
  auto* find = new QAction(tr("Find"), this);
  find->setObjectName("findPages");
  find->setShortcut(QKeySequence::Find);
  find->setShortcutContext(Qt::WindowShortcut);
  addAction(find);
  connect(find, &QAction::triggered, this, [this] {
    searchBox_->setFocus(Qt::ShortcutFocusReason);
    searchBox_->selectAll();
  });
  // A match's row is a key press away from the field.
  connect(searchBox_, &QLineEdit::returnPressed, this, [this] {
    // Without a row to go to, the focus stays in the field.
    if (model_->rowCount() == 0) return;
    table_->setFocus(Qt::TabFocusReason);
    table_->setCurrentIndex(model_->index(0, 0));
  });
  searchMessage_ = Named(new QLabel(this), "searchMessage", tr("Search result"));
  // The label's width hint is ignored, so a long message is cut off instead of forcing the window
  // wider.
  searchMessage_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTabOrder(stop_, searchBox_);
  setTabOrder(searchBox_, table_);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  row->addWidget(searchBox_, 3);
  row->addWidget(searchMessage_, 2);
  return row;
}

// Escape in the search field shows every entry.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Other events take their usual way; returning true below keeps the Escape press from the field
  // itself.
  if (watched != searchBox_ || event->type() != QEvent::KeyPress ||
      static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
    return QWidget::eventFilter(watched, event);
  searchBox_->clear();
  // Clearing the field signals a change only if it held text, so the search is ended explicitly
  // too.
  search_->Clear();
  return true;
}

// Every entry, or a search's matches with their snippets in place of state and file.
void MainWindow::ShowEntries() {
  if (search_->filtering()) {
    shown_.ShowMatches(entries_, search_->matches());
  } else {
    shown_.ShowAll(entries_);
  }
  // shown_ has its new rows by now; the view asks for the row count as soon as the reset ends.
  model_->Reset();
  bool filtered = shown_.filtered();
  table_->setColumnHidden(EntriesModel::kState, filtered);
  table_->setColumnHidden(EntriesModel::kLocalFile, filtered);
  table_->setColumnHidden(EntriesModel::kMatch, !filtered);
  // The snippets take the room the addresses have otherwise.
  QHeaderView* header = table_->horizontalHeader();
  // One column stretches at a time: the addresses when every entry is shown, the snippets during a
  // search.
  header->setSectionResizeMode(EntriesModel::kAddress,
                               filtered ? QHeaderView::Interactive : QHeaderView::Stretch);
  header->setSectionResizeMode(EntriesModel::kMatch,
                               filtered ? QHeaderView::Stretch : QHeaderView::Interactive);
  // Comes after the change of mode, since a stretched column takes its width from the room left
  // and not from a set size.
  if (filtered) header->resizeSection(EntriesModel::kAddress, 200);
  QPalette palette = searchMessage_->palette();
  // The window's own colour is set again when there is no problem, so the red does not outlast the
  // query that caused it.
  palette.setColor(QPalette::WindowText,
                   search_->problem() ? kProblemText : this->palette().color(QPalette::WindowText));
  searchMessage_->setPalette(palette);
  searchMessage_->setText(QString::fromStdString(search_->message()));
}

void MainWindow::InstallPlatformHooks() {
  platform::InstallEventsHook([] { QCoreApplication::processEvents(); });
  platform::InstallWarningHook([this](const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, ToQt(title), ToQt(text), QMessageBox::Ok, this);
    // exec returns only when the box is closed, so the code that gave the warning waits until
    // then.
    box.exec();
  });
}

// The indexer loads first, since the entry count comes from it and RestoreGeometry keeps the
// window state it has set by then.
void MainWindow::Load() {
  indexer_.Load();
  RestoreGeometry();
  vScroll_->setMaximum(indexer_.scanCount());
  entries_.Read(indexer_.scanCount());
  ShowEntries();
  // Set last, so the resizes caused by restoring the geometry do not reach the indexer.
  loaded_ = true;
}

// The saved size and place; the window state restored from "Window state" stays.
void MainWindow::RestoreGeometry() {
  std::string saved = SavedGeometry();
  if (saved.empty()) return;
  // restoreGeometry also brings back whether the window was maximised when the geometry was saved,
  // so the present state is taken before and set again after.
  Qt::WindowStates state = windowState();
  restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
  setWindowState(state);
}

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

void MainWindow::ShowAddress(const std::string& address) {
  QString text = DisplayText(address);
  lURL_->setText(text);
  lURL_->setToolTip(text);
  // Draws at once; an ordinary update would wait for the event loop, which a running scan holds
  // up.
  lURL_->repaint();
}

int16_t MainWindow::WindowState() const {
  // Tested first because a window minimised from the maximised state has both flags: it gives 1,
  // not 2.
  if (windowState() & Qt::WindowMinimized) return 1;
  if (windowState() & Qt::WindowMaximized) return 2;
  return 0;
}

void MainWindow::SetWindowState(int16_t state) {
  // The reverse of WindowState, indexed by its numbers 0 to 2; other numbers change nothing.
  static constexpr Qt::WindowState kStates[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
  if (state < 0 || state > 2) return;
  setWindowState(kStates[state]);
}

// Clicks and a close are handled inside this call, so slots such as the one behind Stop can run
// before it returns.
void MainWindow::LetEventsRun() { QCoreApplication::processEvents(); }

void MainWindow::EndProgram() { endProgram_(); }

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window is also resized while it is built and first shown; before Load those sizes are not
  // passed on.
  if (loaded_) indexer_.Resize();
}

// Minimising and restoring change no size here, but they are what the saved window
// state is about.
void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (loaded_ && event->type() == QEvent::WindowStateChange) indexer_.Resize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // With exitNow set, the window closes without saving its geometry or unloading.
  if (indexer_.exitNow()) return;
  // Before Load the window has its default size, which would overwrite the geometry saved earlier.
  // Base64 turns the bytes into plain text, which RestoreGeometry decodes.
  if (loaded_) SaveGeometry(saveGeometry().toBase64().toStdString());
  indexer_.Unload();
}

void MainWindow::ScanBegins(int32_t count) {
  // The rows are read anew so that they match the list this scan goes through, and the view is
  // reset to them before the first report comes.
  entries_.Read(count);
  ShowEntries();
  vScroll_->setMaximum(count);
  label1_->setText(kScanningLabel);
  label1_->adjustSize();
  // A range of 0 to 0 makes Qt show a busy bar without an end, so an empty list gets a range of 0
  // to 1.
  progress_->setRange(0, std::max(count, 1));
  progress_->setValue(0);
  progress_->setFormat(QString::fromStdString(ProgressText(0, count)));
  progress_->show();
  stop_->setEnabled(true);
  statusBar_->showMessage(tr("Scanning…"));
  if (observer_ != nullptr) observer_->ScanBegins(count);
}

void MainWindow::EntryDone(const EntryReport& report) {
  // Apply updates the entry and gives its table row, which RowChanged turns into the row shown, if
  // any.
  model_->RowChanged(entries_.Apply(report));
  // The entry's number serves as the progress: entry 3 of 10 puts the bar at 3.
  progress_->setValue(report.number);
  progress_->setFormat(QString::fromStdString(ProgressText(report.number, report.count)));
  if (observer_ != nullptr) observer_->EntryDone(report);
}

void MainWindow::ScanClicked() { RunScan(ScanMode::kNewPages); }

void MainWindow::RunScan(ScanMode mode) {
  // The whole scan runs inside this call. A second click handled meanwhile enters RunScan again
  // and gets a refused summary, so it does not show the outer scan as ended.
  ScanSummary summary = indexer_.Scan(mode);
  // A click during a scan is ignored; after a close the window is going.
  if (summary.refused || summary.ended) return;
  ScanEnded(summary);
}

void MainWindow::ScanEnded(const ScanSummary& summary) {
  progress_->hide();
  stop_->setEnabled(false);
  label1_->setText(kScannedLabel);
  label1_->adjustSize();
  // The pages the scan indexed bring their titles, and may match the search.
  entries_.ReadTitles();
  model_->TitlesChanged();
  // Runs after the titles are read, so rows the search brings up show their new titles.
  search_->Repeat();
  statusBar_->showMessage(QString::fromStdString(SummaryText(summary)));
}

void MainWindow::AddUrlClicked() {
  std::string text = FromQt(tURL_->toPlainText());
  indexer_.AddURL(text);
  // The box shows whatever the text is after AddURL, through the same code page it was read in.
  tURL_->setPlainText(ToQt(text));
}

void MainWindow::OpenEntry(int row) {
  // The view's row counts only shown entries, so it is turned into a table row first. An empty
  // path means there is nothing to open.
  std::string path = entries_.OpenablePath(shown_.TableRow(row));
  if (path.empty()) return;
  // decodeName reads the path's bytes as Qt reads file names, which can differ from how
  // DisplayText shows them.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
}

void MainWindow::CopyAddress() {
  QModelIndex current = table_->currentIndex();
  if (!current.isValid()) return;
  // During a search the first row shown may be, say, row 7 of the table, and the address must come
  // from that one.
  int row = shown_.TableRow(current.row());
  if (row < 0) return;
  QGuiApplication::clipboard()->setText(DisplayText(entries_.rows()[row].address));
}

// A running scan shows the list as it read it; the next one reads it afresh.
void MainWindow::AddressesAdded(int listLength) {
  // Shown before the check for a scan, so the new length is told even while one is running.
  statusBar_->showMessage(tr("%1 entries in the address list").arg(listLength));
  if (indexer_.scanning()) return;
  entries_.Read(listLength);
  ShowEntries();
}

}  // namespace Window
