// The window under the offscreen platform: its layout, and its events handed to the
// logic while real transfers and window events run side by side.
#include "mainwindow/qt/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "mainwindow/fetch_environment.h"
#include "mainwindow/qt/close_on_signals.h"
#include "mainwindow/test_fixture.h"
#include "mainwindow/transfer/test_servers.h"
#include "mainwindow/transfer_page_fetcher.h"
#include "platform/ui_hooks.h"

namespace {

using testing_support::FakeFetcher;

// The base fixture supplies the fake fetcher, the file tree and the status lookups. This class
// adds windows whose end of program raises a counter instead of quitting the QApplication that the
// later tests still run in.
class MainWindowTest : public testing_support::IndexerTest {
 protected:
  // A window whose end of program is only counted.
  std::unique_ptr<Window::MainWindow> NewWindow(Window::PageFetcher& pages) {
    // The lambda holds the fixture's this, so a window must not outlive its test; the unique_ptr
    // in each test body sees to that. The null observer is allowed by the constructor.
    return std::make_unique<Window::MainWindow>(pages, nullptr, [this] { ++programEnds; });
  }

  template <typename Widget>
  static Widget* Child(QWidget& window, const char* name) {
    // EXPECT_NE is used because ASSERT_NE returns without a value and would not compile in a
    // function that returns one. A missing child is reported by its name, and the null still goes
    // back to the caller.
    Widget* child = window.findChild<Widget*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  int programEnds = 0;
};

// The controls of the form keep their places as the window's top strip.
TEST_F(MainWindowTest, ControlsLieWhereTheTwipsPutThem) {
  auto window = NewWindow(fetcher);
  EXPECT_EQ(window->windowTitle(), "Loading...");
  EXPECT_EQ(window->objectName(), "Window");
  struct Case {
    const char* name;
    QRect geometry;
    bool visible;
    bool enabled;
    QString text;
  };
  // Visible and enabled are separate columns because they vary separately: tURL is hidden yet
  // enabled, while cAddURL is both hidden and disabled. The loop runs after show(), since
  // isVisible() is false for any child of a window not yet shown.
  const Case cases[] = {
      {"cScan", {0, 0, 281, 41}, true, true, "Scan"},
      {"Label1", {8, 48, 71, 13}, true, true, "Now scanning:"},  // then sized to its text
      {"lURL", {8, 64, 267, 13}, true, true, ""},
      {"tURL", {40, 112, 177, 91}, false, true, ""},
      {"cAddURL", {224, 112, 57, 17}, false, false, "Add URL"},
      {"VScroll", {288, 8, 17, 17}, false, true, ""},
      {"tCurrent", {192, 8, 89, 19}, false, true, "11"},
  };
  window->Load();
  window->show();
  EXPECT_EQ(window->windowTitle(), "ZEL Intelligent HTML page indexer v100");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = Child<QWidget>(*window, c.name);
    ASSERT_NE(control, nullptr);
    // The label takes the size its font asks for, which differs between machines, so the table's
    // 71 by 13 is not compared, just the corner at (8, 48).
    if (std::string(c.name) == "Label1") {
      EXPECT_EQ(control->pos(), c.geometry.topLeft());
      EXPECT_EQ(control->size(), control->sizeHint());
    } else {
      EXPECT_EQ(control->geometry(), c.geometry);
    }
    EXPECT_EQ(control->isVisible(), c.visible);
    EXPECT_EQ(control->isEnabled(), c.enabled);
    // At most one of the casts below succeeds for a control. The scroll bar matches none of them,
    // so its text stays empty, as its row in the table expects.
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* line = qobject_cast<QLineEdit*>(control)) text = line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) text = box->toPlainText();
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(Child<QPlainTextEdit>(*window, "tURL")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindowTest, TheScrollBarHoldsTheScanCountAndShowsItsValue) {
  Window::AppendToAddressList({"http://h/1", "http://h/2", "http://h/3"});
  ResetModules();
  auto window = NewWindow(fetcher);
  window->Load();
  QScrollBar* scroll = Child<QScrollBar>(*window, "VScroll");
  EXPECT_EQ(scroll->maximum(), 3);
  // The change signal reaches the window directly, within setValue, so the text can be read on the
  // next line without running the event loop.
  scroll->setValue(2);
  EXPECT_EQ(Child<QLineEdit>(*window, "tCurrent")->text(), "2");
}

TEST_F(MainWindowTest, AScanClickStoresThePagesWhileWindowEventsKeepRunning) {
  transfer_testing::HttpServer server;
  server.server().Get(R"(/page/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a server thread, so this pause holds back the answer without blocking
    // the window's thread. At 150 ms a page, the 10 ms timer below has ample time to fire during
    // the scan.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    res.set_content("page " + req.matches[1].str(), "text/html");
  });
  server.Run();
  Window::AppendToAddressList({server.Url("/page/1"), server.Url("/page/2")});
  ResetModules();
  Window::TransferPageFetcher pages(Window::FetchOptionsFromEnvironment());
  auto window = NewWindow(pages);
  window->Load();
  window->show();
  int ticksDuringScan = 0;
  QTimer timer;
  // A tick outside the scan adds 0, so a count above zero proves that timer events were delivered
  // while scanning() was true.
  QObject::connect(&timer, &QTimer::timeout,
                   [&] { ticksDuringScan += window->indexer().scanning() ? 1 : 0; });
  timer.start(10);

  // The scan runs inside the click's handler, so this call returns once the scan is over and the
  // checks below need no wait.
  QTest::mouseClick(Child<QPushButton>(*window, "cScan"), Qt::LeftButton);

  EXPECT_EQ(tree.Read("C:\\Prog\\Web1.html"), "page 1");
  EXPECT_EQ(tree.Read("C:\\Prog\\Web2.html"), "page 2");
  EXPECT_GT(ticksDuringScan, 0);
  EXPECT_EQ(Child<QLabel>(*window, "lURL")->text().toStdString(), server.Url("/page/2"));
  EXPECT_EQ(programEnds, 0);
}

TEST_F(MainWindowTest, ClosingTheWindowDuringAScanUnregistersTheProgramAndEndsIt) {
  fetcher.pages["http://h/1"] = FakeFetcher::Serves("one", 1'000'000'000);
  Window::AppendToAddressList({"http://h/1", "http://h/2"});
  ResetModules();
  auto window = NewWindow(fetcher);
  window->Load();
  window->show();
  EXPECT_EQ(StatusValue("Tarnwick running"), "Yes");
  // The zero timer must be set before the click, which does not return until the scan is over. It
  // fires when the scan first lets events run, so the window closes in the middle of the first
  // page.
  QTimer::singleShot(0, window.get(), [&window] { window->close(); });

  QTest::mouseClick(Child<QPushButton>(*window, "cScan"), Qt::LeftButton);

  EXPECT_EQ(StatusValue("Tarnwick running"), "No");
  EXPECT_EQ(programEnds, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(fetcher.cancelled, 1);
  // The second page's transfer started ahead of its turn; its page never came.
  EXPECT_EQ(fetcher.requests, (std::vector<std::string>{"http://h/1", "http://h/2"}));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web1.html"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\Web2.html"));
  EXPECT_EQ(HiddenFilesIn("C:\\Prog"), std::vector<std::string>{});
}

TEST_F(MainWindowTest, AStopSignalClosesTheWindowAsTheUserWould) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ResetModules();
    // Both signals share one fixture, so without this reset the second pass would count 2 ends
    // instead of 1.
    programEnds = 0;
    auto window = NewWindow(fetcher);
    // Declared after the window, so it is destroyed before the window it refers to. It must exist
    // before the signal is raised, because the default action of SIGTERM and SIGINT would end the
    // test process.
    Window::CloseOnSignals closeOnSignals(*window);
    window->Load();
    window->show();
    EXPECT_EQ(StatusValue("Tarnwick running"), "Yes");
    ::raise(signal);
    // The wait turns the event loop, through which the close reaches the window.
    QTest::qWait(50);
    EXPECT_EQ(StatusValue("Tarnwick running"), "No");
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(MainWindowTest, TheWindowStateSavedWhenMinimisedIsRestoredAtTheNextStart) {
  {
    auto window = NewWindow(fetcher);
    window->Load();
    window->show();
    window->showMinimized();
    // Read before close(), so this checks that the state is saved on minimising, not just at the
    // end. The block then destroys the first window before the second one starts.
    EXPECT_EQ(Org::GetSetting("Tarnwick", "Window state"), "1");
    window->close();
  }
  ResetModules();
  auto window = NewWindow(fetcher);
  window->Load();
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
  window->show();
  EXPECT_TRUE(window->isMinimized());
}

TEST_F(MainWindowTest, AddUrlSplitsTheBoxIntoTheAddressList) {
  struct Case {
    QString box;
    std::vector<std::string> added;
  };
  const std::vector<Case> cases = {
      {"a, b\n c,,\n", {"zel:///C:\\Prog\\a", "zel:///C:\\Prog\\b", "zel:///C:\\Prog\\c"}},
      {"http://h/1\nhttp://h/2", {"http://h/1", "http://h/2"}},
      {" , \n", {}},
  };
  auto window = NewWindow(fetcher);
  window->Load();
  window->show();
  // Nothing in the program shows or enables these; the test does.
  auto* box = Child<QPlainTextEdit>(*window, "tURL");
  auto* button = Child<QPushButton>(*window, "cAddURL");
  // The button must be enabled for the click to count, as a disabled button ignores the mouse.
  box->show();
  button->show();
  button->setEnabled(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.toStdString());
    // Emptied for each case, so the list afterwards holds that case's addresses alone. The first
    // case splits at commas and line breaks, trims the blanks and drops the empty pieces, leaving
    // a, b and c; having no scheme, they are placed under C:\Prog.
    tree.Write("C:\\Prog\\URL list", "");
    box->setPlainText(c.box);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), c.box + ",");
    EXPECT_EQ(ListEntries("URL list"), c.added);
    EXPECT_EQ(Data::Query("C:\\Prog\\URL list", "Number of entries"), std::to_string(c.added.size()));
  }
}

TEST_F(MainWindowTest, TheLibraryWarningIsAModalMessageBoxAndEventsAreQtEvents) {
  auto window = NewWindow(fetcher);
  window->show();
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool modal = false;
  // Runs inside the message box's own event loop while ShowWarning is blocked. It is a named
  // std::function so that it can schedule itself again until the box is visible, and it copies the
  // box's properties before the click that closes it.
  std::function<void()> answer = [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      modal = box->isModal();
      box->button(QMessageBox::Ok)->click();
      return;
    }
    QTimer::singleShot(10, answer);  // not shown yet
  };
  // Scheduled ahead of ShowWarning, which does not return until the box is answered.
  QTimer::singleShot(0, answer);
  platform::ShowWarning("ZEL STATUS subsystem", "Too big.\r\n\r\nPress OK to begin.");
  EXPECT_EQ(title, "ZEL STATUS subsystem");
  EXPECT_EQ(text, "Too big.\r\n\r\nPress OK to begin.");
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_TRUE(modal);

  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  platform::LetPendingEventsRun();
  EXPECT_TRUE(ran);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication is constructed, because that is when Qt picks its platform plugin;
  // later it would have no effect.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
