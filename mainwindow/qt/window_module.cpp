// The window of tarnwick, in a module of its own: the program loads it, and with it
// Qt, only when it opens the window, so `tarnwick scan` and `tarnwick add` start
// without loading the window system's libraries.
#include "mainwindow/qt/window_module.h"

#include <QApplication>
#include <iostream>

#include "mainwindow/fetch_environment.h"
#include "mainwindow/qt/close_on_signals.h"
#include "mainwindow/qt/main_window.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/transfer_page_fetcher.h"

extern "C" int TarnwickRunWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  Window::TransferPageFetcher fetcher(Window::FetchOptionsFromEnvironment());
  // The window outlives its scans: the index writer catches up while it stays open.
  Window::ScanIndexing indexing(std::cerr, Window::ScanIndexing::AtScanEnd::kGoOn);
  Window::MainWindow window(fetcher, &indexing);
  Window::CloseOnSignals closeOnSignals(window);
  window.Load();
  window.show();
  return QApplication::exec();
}
