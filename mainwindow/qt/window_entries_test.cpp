// The window around its strip, under the offscreen platform against a loopback HTTP
// server: the table of entries, progress and Stop, the Add dialog, the live list, the
// texts of addresses, size and place, keyboard and accessible names.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/fetch_environment.h"
#include "mainwindow/qt/add_dialog.h"
#include "mainwindow/qt/entries_model.h"
#include "mainwindow/qt/main_window.h"
#include "mainwindow/search/index_fixture.h"
#include "mainwindow/test_fixture.h"
#include "mainwindow/transfer/test_servers.h"
#include "mainwindow/transfer_page_fetcher.h"

// Takes the addresses the window hands to the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Kept in order of arrival, so a test can check both how many addresses were opened and which.
  std::vector<QUrl> opened;

 public slots:
  // QDesktopServices calls the handler by its name, "Open", through the meta-object system. It
  // therefore has to be a slot with exactly this name and one QUrl parameter, and the class needs
  // the moc file included at the end.
  void Open(const QUrl& url) { opened.push_back(url); }
};

namespace {

using Window::EntriesModel;

// Runs the real transfer code against a loopback server with three kinds of page: a good one, a
// missing one and one that hangs until released. The flags and counters let a test on the window's
// thread see what the server's threads have been asked.
class WindowEntriesTest : public testing_support::IndexerTest {
 protected:
  WindowEntriesTest() {
    server_.server().Get(R"(/page/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counts requests for page 1 alone, which tells a page that was fetched again from one that
      // was skipped. The handlers run on server threads, hence the atomic.
      if (req.matches[1].str() == "1") ++pageOneAsked_;
      res.set_content("page " + req.matches[1].str(), "text/html");
    });
    server_.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      // The error comes with a body of its own, so a scan that looked at the body and not at the
      // status would store "gone" as a page.
      res.status = 404;
      res.set_content("gone", "text/html");
    });
    // Answers once the test releases it, or after five seconds.
    server_.server().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Raised before the wait, so a test can tell that the request has arrived while its answer
      // is still held back.
      slowAsked_ = true;
      for (int step = 0; step < 500 && !released_; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      res.set_content("slow page", "text/html");
    });
    server_.Run();
  }
  // The destructor's body runs before the members are destroyed, so a handler still waiting in
  // /slow is let go before server_ is torn down. Without it, a test that ended early could wait
  // out the handler's full five seconds.
  ~WindowEntriesTest() override { released_ = true; }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // A window over the given list, loaded and shown, whose end of program is counted.
  std::unique_ptr<Window::MainWindow> OpenWindow(const std::vector<std::string>& list,
                                                 Window::ScanObserver* observer = nullptr,
                                                 Window::DebounceTimer* searchTimer = nullptr) {
    // An empty list leaves the list file as it is, which lets a test open a second window over
    // what the first one left. The addresses must be written before Load for the window to start
    // with them.
    if (!list.empty()) Window::AppendToAddressList(list);
    ResetModules();
    // The observer and the timer are passed as plain pointers, so a test declares them before its
    // window; locals are destroyed in reverse order, and the window goes first.
    auto window = std::make_unique<Window::MainWindow>(
        pages_, observer, [this] { ++programEnds_; }, searchTimer);
    window->Load();
    window->show();
    return window;
  }

  template <typename Widget>
  static Widget* Child(QWidget& window, const char* name) {
    Widget* child = window.findChild<Widget*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // The row is a row of the table as it is shown now, not an entry's number: during a search, row
  // 0 may well be entry 3. A cell without data for the role gives an empty string.
  static QString Cell(QWidget& window, int row, int column, int role = Qt::DisplayRole) {
    QAbstractItemModel* model = Child<QTableView>(window, "entries")->model();
    return model->data(model->index(row, column), role).toString();
  }
  // Returned as a QVariant because the tests ask whether there is a colour at all: an invalid
  // value means the row keeps the table's normal ground.
  static QVariant Background(QWidget& window, int row) {
    QAbstractItemModel* model = Child<QTableView>(window, "entries")->model();
    return model->data(model->index(row, EntriesModel::kState), Qt::BackgroundRole);
  }

  // A click, then the double-click event that the window system makes of a second one.
  static void DoubleClick(QTableView& table, QPoint where) {
    // The events go to the viewport, not to the table, since an item view takes its mouse input
    // there; the point must be in viewport coordinates too. sendEvent delivers at once, so
    // whatever the double-click opens has been opened on return.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, where);
    QMouseEvent second(QEvent::MouseButtonDblClick, where, table.viewport()->mapToGlobal(where),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &second);
  }

  static void Click(QWidget& window, const char* button) {
    // Looked up as QAbstractButton, the common base of the push buttons and the tool buttons. A
    // click on Scan returns after the scan has ended.
    QTest::mouseClick(Child<QAbstractButton>(window, button), Qt::LeftButton);
  }

  // Before the server, whose handlers read them until it stops.
  std::atomic<bool> slowAsked_{false};
  std::atomic<bool> released_{false};
  std::atomic<int> pageOneAsked_{0};
  transfer_testing::HttpServer server_;
  Window::TransferPageFetcher pages_{Window::FetchOptionsFromEnvironment()};
  int programEnds_ = 0;
};

// Reads the window's state cell of each entry as the scan ends it.
class CellReader : public Window::ScanObserver {
 public:
  // Set after the window is built, since the window needs the reader first and this function needs
  // the window. It must be set before the scan, because calling an empty std::function throws.
  std::function<QString(int row)> read;
  // Entry numbers start at 1 and rows at 0, so entry 1 is read from row 0. The window has to
  // update its own row before it passes the report on, or the cell would still show the earlier
  // state.
  void EntryDone(const Window::EntryReport& report) override { seen.push_back(read(report.number - 1)); }
  std::vector<QString> seen;
};

TEST_F(WindowEntriesTest, TheTableShowsEveryEntryAndItsStateAsTheScanEndsThem) {
  CellReader reader;
  auto window = OpenWindow({Url("/page/1"), Url("/missing"), Url("/page/3")}, &reader);
  reader.read = [&window](int row) { return Cell(*window, row, EntriesModel::kState); };
  ASSERT_EQ(Child<QTableView>(*window, "entries")->model()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(*window, row, EntriesModel::kState), "not fetched yet");
  EXPECT_EQ(Cell(*window, 1, EntriesModel::kAddress).toStdString(), Url("/missing"));

  Click(*window, "cScan");

  // Each row changed as its entry ended, not once the scan was over.
  ASSERT_EQ(reader.seen.size(), 3u);
  // The body "page 1" is six bytes long. The rest of the cell varies from run to run, so just the
  // start is compared.
  EXPECT_TRUE(reader.seen[0].startsWith("stored, 6 bytes, ")) << reader.seen[0].toStdString();
  EXPECT_EQ(reader.seen[1], "failed: HTTP 404");
  EXPECT_EQ(Cell(*window, 2, EntriesModel::kState), reader.seen[2]);
  EXPECT_TRUE(reader.seen[2].startsWith("stored, 6 bytes, "));
  EXPECT_EQ(Cell(*window, 0, EntriesModel::kLocalFile).toStdString(), tree.Host("C:\\Prog\\Web1.html"));
  // The whole address is a tooltip away, and a failed row stands out.
  EXPECT_EQ(Cell(*window, 1, EntriesModel::kAddress, Qt::ToolTipRole).toStdString(), Url("/missing"));
  EXPECT_TRUE(Background(*window, 1).isValid());
  EXPECT_FALSE(Background(*window, 0).isValid());
  EXPECT_EQ(Child<QStatusBar>(*window, "statusBar")->currentMessage(), "2 stored, 0 skipped, 1 failed");
  EXPECT_EQ(Child<QLabel>(*window, "Label1")->text(), "Last scanned:");
  EXPECT_FALSE(Child<QProgressBar>(*window, "progress")->isVisible());
  EXPECT_FALSE(Child<QPushButton>(*window, "stop")->isEnabled());

  // A second scan skips the stored pages; the failed one is fetched again.
  Click(*window, "cScan");
  // The counts belong to one scan and start from zero again: pages 1 and 3 are the 2 skipped, and
  // /missing is the 1 failed.
  EXPECT_EQ(Child<QStatusBar>(*window, "statusBar")->currentMessage(), "0 stored, 2 skipped, 1 failed");
}

TEST_F(WindowEntriesTest, ProgressCountsTheEntriesAndStopEndsTheScanButNotTheProgram) {
  // The slow page stands in the middle, so that at the moment of Stop one entry has ended, one is
  // under way and one has not had its turn.
  auto window = OpenWindow({Url("/page/1"), Url("/slow"), Url("/page/3")});
  QProgressBar* progress = Child<QProgressBar>(*window, "progress");
  QString progressAtSlow;
  bool visibleAtSlow = false;
  QTimer watch;
  // Runs inside the scan, when it lets events through. The progress value is checked as well as
  // slowAsked_, because a transfer may start ahead of its entry's turn: the request for /slow
  // alone does not prove that page 1 has ended.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The first entry has ended and the second one's transfer hangs.
    if (!slowAsked_ || !window->indexer().scanning() || progress->value() < 1) return;
    // Copied now because the bar is hidden again once the scan ends, when these values could no
    // longer be checked.
    progressAtSlow = progress->text();
    visibleAtSlow = progress->isVisible();
    // A click on Scan during the scan is ignored.
    Click(*window, "cScan");
    Click(*window, "stop");
    // Without this, a later tick could press the buttons a second time before the scan has wound
    // up.
    watch.stop();
  });
  watch.start(10);

  Click(*window, "cScan");
  // Frees the server's thread at once; the window has already given up the transfer.
  released_ = true;

  EXPECT_EQ(progressAtSlow, "1 of 3");
  EXPECT_TRUE(visibleAtSlow);
  EXPECT_EQ(pageOneAsked_, 1);
  // The interrupted entry counts under none of the three headings, nor does the one never reached,
  // so the sum is 1 for a list of 3.
  EXPECT_EQ(Child<QStatusBar>(*window, "statusBar")->currentMessage(),
            "Stopped: 1 stored, 0 skipped, 0 failed");
  EXPECT_EQ(programEnds_, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->indexer().scanning());
  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "page 1");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web2.html"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web3.html"));
  // No part of a page stays behind: no body of a transfer, hidden or not.
  EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
  EXPECT_EQ(ListEntries("Local copies"), std::vector<std::string>{"zel:///C:\\Prog\\Web1.html"});
  // An entry cut off by Stop goes back to its starting state and is not shown as failed.
  EXPECT_EQ(Cell(*window, 1, EntriesModel::kState), "not fetched yet");
  EXPECT_EQ(Child<QLabel>(*window, "Label1")->text(), "Last scanned:");
}

TEST_F(WindowEntriesTest, AStoredEntryOpensInTheBrowserAndTheMenuCopiesTheAddress) {
  UrlCatcher catcher;
  // Sends file: addresses to the catcher, so no browser starts. The slot is found by its name.
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  auto window = OpenWindow({Url("/page/1"), Url("/missing")});
  Click(*window, "cScan");
  QTableView* table = Child<QTableView>(*window, "entries");
  // visualRect answers in viewport coordinates, which is what DoubleClick takes.
  auto cellCenter = [table](int row) {
    return table->visualRect(table->model()->index(row, EntriesModel::kAddress)).center();
  };

  DoubleClick(*table, cellCenter(1));  // failed: nothing to open
  EXPECT_TRUE(catcher.opened.empty());
  DoubleClick(*table, cellCenter(0));
  ASSERT_EQ(catcher.opened.size(), 1u);
  EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(tree.Host("C:\\Prog\\Web1.html"))));

  EXPECT_EQ(table->contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction* copy = window->findChild<QAction*>("copyAddress");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(table->actions().contains(copy));
  // Copying works on the current row. The failed entry is chosen to show that its address can be
  // copied though it has no local file.
  table->setCurrentIndex(table->model()->index(1, 0));
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Url("/missing"));
  // The handler is registered for the whole process and points at a local object, so it must be
  // removed before catcher goes out of scope.
  QDesktopServices::unsetUrlHandler("file");
}

// Typing pauses at once: every edit of the search field searches.
class ImmediateTimer : public Window::DebounceTimer {
 public:
  // The callback runs within Start and the delay is ignored, so when keyClicks returns, the
  // searches for "f", "fo" and "fox" have already been made. Nothing is ever pending, which is why
  // Stop is empty.
  void Start(int, std::function<void()> done) override { done(); }
  void Stop() override {}
};

TEST_F(WindowEntriesTest, TheSearchFieldShowsTheMatchingPagesAndOpensTheChosenOne) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  // The first number of each row ties it to an entry of the list. The served bodies are just "page
  // 1" and the like, so the titles and matches below can come from this index alone.
  testing_support::WriteIndex(tree.Host("C:\\Prog\\Search index.db"),
                              {{1, "Foxes of the forest", "the quick brown fox"},
                               {2, "Dogs", "a lazy dog"},
                               {3, "Cats", "a cat that met a fox, a fox and a fox"}});
  ImmediateTimer timer;
  auto window = OpenWindow({Url("/page/1"), Url("/page/2"), Url("/page/3")}, nullptr, &timer);
  window->activateWindow();
  // Keyboard focus belongs to the active window, so the typing below waits until this window is
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Click(*window, "cScan");
  QTableView* table = Child<QTableView>(*window, "entries");
  QLineEdit* search = Child<QLineEdit>(*window, "search");
  QLabel* message = Child<QLabel>(*window, "searchMessage");
  EXPECT_EQ(Cell(*window, 0, EntriesModel::kTitle), "Foxes of the forest");
  EXPECT_TRUE(table->isColumnHidden(EntriesModel::kMatch));

  search->setFocus();
  QTest::keyClicks(search, "fox");
  ASSERT_EQ(table->model()->rowCount(), 2);
  std::vector<QString> numbers = {Cell(*window, 0, EntriesModel::kNumber),
                                  Cell(*window, 1, EntriesModel::kNumber)};
  // The order of the matches is left open, so the numbers are sorted before they are compared, and
  // the row of entry 3 is looked up further down.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<QString>{"1", "3"}));
  // The matched words are bold; the text itself is the page's.
  EXPECT_TRUE(Cell(*window, 0, EntriesModel::kMatch, EntriesModel::kSnippetHtmlRole).contains("<b>fox</b>"))
      << Cell(*window, 0, EntriesModel::kMatch, EntriesModel::kSnippetHtmlRole).toStdString();
  EXPECT_TRUE(Cell(*window, 0, EntriesModel::kMatch).contains(" fox"))
      << Cell(*window, 0, EntriesModel::kMatch).toStdString();
  EXPECT_FALSE(Cell(*window, 0, EntriesModel::kMatch).contains("\x02"));
  // A search swaps two columns: the match is shown and the state hidden. Clearing the search swaps
  // them back, as checked at the end.
  EXPECT_FALSE(table->isColumnHidden(EntriesModel::kMatch));
  EXPECT_TRUE(table->isColumnHidden(EntriesModel::kState));
  EXPECT_EQ(message->text(), "2 pages match");

  // A double-click on a match opens its entry's page.
  int catsRow = Cell(*window, 0, EntriesModel::kNumber) == "3" ? 0 : 1;
  // The table has two rows now while the list has three entries, so the row must be mapped to its
  // entry: entry 3 opens Web3.html whether it stands in row 0 or row 1.
  DoubleClick(*table, table->visualRect(table->model()->index(catsRow, EntriesModel::kTitle)).center());
  ASSERT_EQ(catcher.opened.size(), 1u);
  EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(tree.Host("C:\\Prog\\Web3.html"))));

  // A bad query says so beside the field, without a dialog, and the matches stay.
  QTest::keyClicks(search, " \"");
  // The field now holds fox, a blank and a quote. Positions count from 1: the word takes 1 to 3,
  // the blank 4 and the quote 5.
  EXPECT_EQ(message->text(), "At character 5: this quote is not closed");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(table->model()->rowCount(), 2);

  // Escape shows every entry again.
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_EQ(search->text(), "");
  EXPECT_EQ(table->model()->rowCount(), 3);
  EXPECT_EQ(message->text(), "");
  EXPECT_TRUE(table->isColumnHidden(EntriesModel::kMatch));
  EXPECT_FALSE(table->isColumnHidden(EntriesModel::kState));
  QDesktopServices::unsetUrlHandler("file");
}

TEST_F(WindowEntriesTest, WithoutAnIndexTheSearchFieldSaysSoAndShowsEveryEntry) {
  // No index is written and no scan is run in this test, so the search finds no index file at all.
  ImmediateTimer timer;
  auto window = OpenWindow({Url("/page/1"), Url("/page/2")}, nullptr, &timer);
  QTest::keyClicks(Child<QLineEdit>(*window, "search"), "fox");
  EXPECT_EQ(Child<QLabel>(*window, "searchMessage")->text(), "No search index yet: the next scan makes one");
  EXPECT_EQ(Child<QTableView>(*window, "entries")->model()->rowCount(), 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowEntriesTest, TheAddDialogTakesManyAddressesAndTellsWhichItRefusedAndWhy) {
  auto window = OpenWindow({Url("/page/1")});
  QAction* add = window->findChild<QAction*>("addAddresses");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_TRUE(Child<QToolButton>(*window, "addButton")->isVisible());
  // Triggered directly, as the shortcut or the button would do it. The dialog is looked up
  // afterwards, so it need not exist before its first use.
  add->trigger();
  auto* dialog = window->findChild<Window::AddDialog*>("AddDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  auto* box = Child<QPlainTextEdit>(*dialog, "addresses");
  // Four addresses, parted by both line breaks and a comma: pages 2 and 3 are good, the other two
  // are refused for different reasons.
  box->setPlainText(
      QString::fromStdString(Url("/page/2") + "\nftp://h/x, " + Url("/page/3") + "\nwww.h.org"));
  Click(*dialog, "add");

  EXPECT_TRUE(dialog->isVisible());
  QString outcome = Child<QLabel>(*dialog, "outcome")->text();
  EXPECT_TRUE(outcome.contains("Added 2 addresses.")) << outcome.toStdString();
  EXPECT_TRUE(outcome.contains("ftp://h/x: the scan cannot fetch ftp: addresses")) << outcome.toStdString();
  EXPECT_TRUE(outcome.contains("www.h.org: not a web address")) << outcome.toStdString();
  // The accepted addresses leave the box and the refused ones stay, one to a line, so they can be
  // corrected and added again without doubling the good ones.
  EXPECT_EQ(box->toPlainText(), "ftp://h/x\nwww.h.org");
  EXPECT_EQ(ListEntries("URL list"),
            (std::vector<std::string>{Url("/page/1"), Url("/page/2"), Url("/page/3")}));
  // The table grows as soon as the addresses are added, before any scan.
  EXPECT_EQ(Child<QTableView>(*window, "entries")->model()->rowCount(), 3);

  box->setPlainText(QString::fromStdString(Url("/page/4")));
  Click(*dialog, "add");
  // With nothing refused there is nothing left to show, so the dialog closes by itself.
  EXPECT_FALSE(dialog->isVisible());
  Click(*window, "cScan");
  EXPECT_EQ(tree.Read("C:\\Prog\\Web4.html"), "page 4");
  // The form's own Add URL controls are untouched.
  EXPECT_FALSE(Child<QPushButton>(*window, "cAddURL")->isVisible());
  EXPECT_FALSE(Child<QPushButton>(*window, "cAddURL")->isEnabled());
}

TEST_F(WindowEntriesTest, RefreshAsksAgainForStoredPagesAndKeepsTheUnchangedOnes) {
  auto window = OpenWindow({Url("/page/1"), Url("/missing")});
  Click(*window, "cScan");
  // Fixes the starting count, so that 2 after the refresh means exactly one more request.
  ASSERT_EQ(pageOneAsked_, 1);
  QAction* refresh = window->findChild<QAction*>("refreshPages");
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  refresh->trigger();
  // The stored page is asked for again and, its bytes the same, left as it was; the
  // failed one is fetched again as a plain scan would.
  EXPECT_EQ(pageOneAsked_, 2);
  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "page 1");
  // A refresh adds two counts to the summary, updated and unchanged. Page 1 came back with the
  // same bytes and is the 1 unchanged.
  EXPECT_EQ(Child<QStatusBar>(*window, "statusBar")->currentMessage(),
            "0 stored, 0 skipped, 0 updated, 1 unchanged, 1 failed");
}

TEST_F(WindowEntriesTest, AddressesAddedByAnotherProgramWhileTheWindowIsOpenAreScanned) {
  auto window = OpenWindow({Url("/page/1")});
  Click(*window, "cScan");
  // As `tarnwick add` does it from another process: the list file grows under the window.
  std::string list = tree.Read("C:\\Prog\\URL list");
  // Keeps the file up to its count, then adds the new entry and a count raised from 1 to 2. Both
  // are needed for a well-formed list: the key's number follows the last entry, and the count
  // covers it.
  std::string grown = list.substr(0, list.find("Number of entries")) + "File2=" + Url("/page/2") +
                      "\r\nNumber of entries=2\r\n";
  tree.Write("C:\\Prog\\URL list", grown);
  Click(*window, "cScan");

  EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "page 2");
  EXPECT_EQ(Child<QStatusBar>(*window, "statusBar")->currentMessage(), "1 stored, 1 skipped, 0 failed");
  EXPECT_EQ(Child<QTableView>(*window, "entries")->model()->rowCount(), 2);
  // The scroll bar's range follows the list as the table does, so the second scan must have read
  // the file anew.
  EXPECT_EQ(Child<QScrollBar>(*window, "VScroll")->maximum(), 2);
}

TEST_F(WindowEntriesTest, AnAddressShowsAsUtf8WhenItsBytesAreUtf8AndAsLatin1Otherwise) {
  // The literal is broken before "code" because a hex escape takes in every hex digit after it:
  // \xAF followed directly by c would be read as one longer, invalid escape.
  const std::string utf8 = Url("/page/1") +
                           "?\xC3\xBCn\xC3\xAF"
                           "code=caf\xC3\xA9";
  // The byte E9 opens a three-byte sequence in UTF-8, and nothing follows it here, so the text is
  // not valid UTF-8 and is read as Latin-1, where E9 is é.
  const std::string latin1 = Url("/page/2") + "?caf\xE9";
  auto window = OpenWindow({utf8, latin1});
  EXPECT_EQ(Cell(*window, 0, EntriesModel::kAddress),
            QString::fromStdString(Url("/page/1")) + QString::fromUtf8("?ünïcode=café"));
  EXPECT_EQ(Cell(*window, 1, EntriesModel::kAddress),
            QString::fromStdString(Url("/page/2")) + QString::fromUtf8("?café"));
  Click(*window, "cScan");
  EXPECT_EQ(Child<QLabel>(*window, "lURL")->text(),
            QString::fromStdString(Url("/page/2")) + QString::fromUtf8("?café"));
  // The stored bytes stay as they were.
  EXPECT_EQ(ListEntries("URL list"), (std::vector<std::string>{utf8, latin1}));
}

TEST_F(WindowEntriesTest, TheWindowResizesAroundItsTableAndKeepsItsGeometry) {
  QSize resized;
  {
    // The block destroys the first window before the second is opened, so the size found there can
    // come from the saved settings alone.
    auto window = OpenWindow({Url("/page/1")});
    // The caption fits a title bar at the default size, with room for its buttons.
    QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GT(window->width(), title.horizontalAdvance(window->windowTitle()) + 150);
    EXPECT_LT(window->minimumWidth(), window->width());
    QTableView* table = Child<QTableView>(*window, "entries");
    QRect scanButton = Child<QPushButton>(*window, "cScan")->geometry();
    int tableHeight = table->height();
    window->resize(window->width() + 120, window->height() + 200);
    // A layout may follow a resize by way of events, so the check waits for the table's height to
    // change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->height() != tableHeight; }, 2000));
    resized = window->size();
    // All 200 added pixels of height go to the table; the strip above it keeps its place and size.
    EXPECT_EQ(table->height(), tableHeight + 200);
    EXPECT_EQ(Child<QPushButton>(*window, "cScan")->geometry(), scanButton);
    window->close();
  }
  EXPECT_NE(Org::GetSetting("Tarnwick", "Window geometry"), "");
  EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "0");
  // The empty list adds no addresses, so the window reopens over the same list and takes the size
  // saved at close.
  auto window = OpenWindow({});
  EXPECT_EQ(window->size(), resized);
}

TEST_F(WindowEntriesTest, TheKeyboardReachesEveryActionAndEveryControlHasAName) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  auto window = OpenWindow({Url("/page/1"), Url("/page/2")});
  window->activateWindow();
  // Shortcuts act in the active window, so the key press below would be lost without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Alt+S is Scan's mnemonic; the button keeps its text.
  QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
  // A button's shortcut clicks it as an animated click, a moment later.
  QStatusBar* status = Child<QStatusBar>(*window, "statusBar");
  EXPECT_TRUE(
      QTest::qWaitFor([status] { return status->currentMessage() == "2 stored, 0 skipped, 0 failed"; }, 5000))
      << status->currentMessage().toStdString();
  EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "page 2");
  EXPECT_EQ(Child<QPushButton>(*window, "cScan")->text(), "Scan");

  // Down to the second row, Enter opens its local copy.
  QTableView* table = Child<QTableView>(*window, "entries");
  table->setFocus();
  table->setCurrentIndex(table->model()->index(0, 0));
  // Starts from row 0, set as current just above, so one step down must land on row 1, whose local
  // copy is Web2.html.
  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(table->currentIndex().row(), 1);
  QTest::keyClick(table, Qt::Key_Return);
  ASSERT_EQ(catcher.opened.size(), 1u);
  EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(tree.Host("C:\\Prog\\Web2.html"))));
  QDesktopServices::unsetUrlHandler("file");

  for (const char* name :
       {"Window", "cScan", "Label1", "lURL", "tURL", "cAddURL", "VScroll", "tCurrent", "addButton",
        "refreshButton", "stop", "progress", "search", "searchMessage", "entries", "statusBar"}) {
    // findChild looks among a widget's descendants and would not find the window itself, so that
    // name is handled apart. The std::string makes this a comparison of text; two plain char
    // pointers would be compared by address.
    QWidget* control = name == std::string("Window") ? window.get() : Child<QWidget>(*window, name);
    ASSERT_NE(control, nullptr) << name;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr) << name;
    // Controls such as the table and the scroll bar have no caption for a screen reader to fall
    // back on, so an empty name here means one was never set.
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
  }
}

}  // namespace

#include "window_entries_test.moc"
