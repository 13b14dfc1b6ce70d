#include "mainwindow/scan_module.h"

#include <unistd.h>

#include <exception>
#include <iostream>

#include "mainwindow/cli/scan_command.h"
#include "mainwindow/cli/scan_options.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/transfer_page_fetcher.h"

extern "C" int TarnwickRunScan(const Window::Command& command) {
  try {
    transfer::FetchOptions options = Window::WithScanOptions(command, Window::FetchOptionsFromEnvironment());
    Window::TransferPageFetcher fetcher(options);
    Window::ScanMode mode = command.refresh ? Window::ScanMode::kRefresh : Window::ScanMode::kNewPages;
    Window::ScanView view{.quiet = command.quiet, .terminal = !command.quiet && ::isatty(STDERR_FILENO) == 1};
    Window::ScanIndexing indexing(std::cerr);
    return Window::RunScanCommand(fetcher, options.jobs, std::cerr, view, mode, &indexing);
  } catch (const std::exception& error) {
    std::cerr << "tarnwick: " << error.what() << "\n";
    return 1;
  }
}
