// The window on a real X display (run under Xvfb with a window manager): it scans a
// small loopback site with one failing page, shows every entry's state and the
// summary, finds pages by what is typed into its search field, and leaves a screenshot
// of itself with the matches, frame and all, in TARNWICK_SCREENSHOT.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/fetch_environment.h"
#include "mainwindow/qt/entries_model.h"
#include "mainwindow/qt/main_window.h"
#include "mainwindow/search/index_fixture.h"
#include "mainwindow/test_fixture.h"
#include "mainwindow/transfer/test_servers.h"
#include "mainwindow/transfer_page_fetcher.h"

namespace {

class WindowOnDisplayTest : public testing_support::IndexerTest {
 protected:
  WindowOnDisplayTest() {
    server_.server().Get("/news/missing.html", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/html");
    });
    server_.server().Get(R"(/(.+\.html))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<html><body>" + req.matches[1].str() + "</body></html>", "text/html");
    });
    server_.Run();
  }

  QString State(int row) const {
    QAbstractItemModel* model = window_->findChild<QTableView*>("entries")->model();
    return model->data(model->index(row, Window::EntriesModel::kState)).toString();
  }

  transfer_testing::HttpServer server_;
  Window::TransferPageFetcher pages_{Window::FetchOptionsFromEnvironment()};
  std::unique_ptr<Window::MainWindow> window_;
};

TEST_F(WindowOnDisplayTest, ScansASiteShowsEachStateAndTheSummaryAndTakesAScreenshot) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const std::vector<std::string> site = {"/index.html", "/docs/getting-started.html", "/docs/faq.html",
                                         "/news/missing.html",
                                         "/blog/2026/12/a-long-address-about-indexing.html"};
  std::vector<std::string> list;
  for (const std::string& path : site) list.push_back(server_.Url(path));
  Window::AppendToAddressList(list);
  ResetModules();
  window_ = std::make_unique<Window::MainWindow>(pages_, nullptr, [] {});
  window_->Load();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 20000));
  // The window manager's frame, once it has put one around the window.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_->frameGeometry().height() > window_->height(); }, 5000))
      << "no window manager put a frame around the window";

  // What a scan indexes of the site's pages; the table reads its titles once the scan ends.
  testing_support::WriteIndex(
      tree.Host("C:\\Prog\\Search index.db"),
      {{1, "Welcome", "A sample site with notes about indexing web pages and searching them."},
       {2, "Getting started", "Install the program, add addresses and scan them: each scan keeps the index."},
       {3, "Questions", "Why does a search find nothing? Only stored pages are in the index."},
       {5, "A long address about indexing",
        "Indexing a page reads its text as a browser does and keeps its words."}});
  QTest::mouseClick(window_->findChild<QPushButton*>("cScan"), Qt::LeftButton);

  for (int row : {0, 1, 2, 4}) {
    EXPECT_TRUE(State(row).startsWith("stored, ")) << row << ": " << State(row).toStdString();
  }
  EXPECT_EQ(State(3), "failed: HTTP 404");
  EXPECT_EQ(window_->findChild<QStatusBar*>("statusBar")->currentMessage(), "4 stored, 0 skipped, 1 failed");
  EXPECT_EQ(window_->findChild<QLabel*>("Label1")->text(), "Last scanned:");
  EXPECT_EQ(window_->windowTitle(), "ZEL Intelligent HTML page indexer v100");

  QLineEdit* search = window_->findChild<QLineEdit*>("search");
  QTableView* table = window_->findChild<QTableView*>("entries");
  search->setFocus();
  QTest::keyClicks(search, "indexing");
  // The table follows once typing has paused.
  EXPECT_TRUE(QTest::qWaitFor([table] { return table->model()->rowCount() == 2; }, 5000))
      << table->model()->rowCount();
  EXPECT_EQ(window_->findChild<QLabel*>("searchMessage")->text(), "2 pages match");
  for (int row = 0; row < table->model()->rowCount(); ++row) {
    QString match = table->model()
                        ->data(table->model()->index(row, Window::EntriesModel::kMatch),
                               Window::EntriesModel::kSnippetHtmlRole)
                        .toString();
    EXPECT_TRUE(match.contains("<b>indexing</b>", Qt::CaseInsensitive)) << match.toStdString();
  }

  table->selectRow(0);
  QTest::qWait(300);  // lets the display draw what the search changed before the picture
  QRect frame = window_->frameGeometry();
  QPixmap shot = window_->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  ASSERT_FALSE(shot.isNull());
  const char* target = std::getenv("TARNWICK_SCREENSHOT");
  if (target != nullptr) {
    EXPECT_TRUE(shot.save(target, "PNG")) << target;
  }
  window_->close();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
