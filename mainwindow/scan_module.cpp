#include "mainwindow/scan_module.h"

#include <exception>
#include <iostream>

#include "mainwindow/cli/scan_command.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/transfer_page_fetcher.h"

extern "C" int TarnwickRunScan(int jobs) {
  try {
    transfer::FetchOptions options = Window::FetchOptionsFromEnvironment();
    options.jobs = jobs > 0 ? jobs : Window::kDefaultJobs;
    Window::TransferPageFetcher fetcher(options);
    Window::ScanIndexing indexing(std::cerr);
    return Window::RunScanCommand(fetcher, options.jobs, std::cerr, &indexing);
  } catch (const std::exception& error) {
    std::cerr << "tarnwick: " << error.what() << "\n";
    return 1;
  }
}
