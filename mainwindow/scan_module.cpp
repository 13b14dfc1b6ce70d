/*
 * Runs one scan for a parsed command: the options read from the environment pass through
 * WithScanOptions with the command, a fetcher is built around a callback that can load the
 * transfer module, and RunScanCommand's result becomes the exit status. A std::exception ends as
 * one line on standard error and status 1 instead of crossing the C entry point.
 */
#include "mainwindow/scan_module.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>

#include "mainwindow/cli/scan_command.h"
#include "mainwindow/cli/scan_options.h"
#include "mainwindow/fetch_environment.h"
#include "mainwindow/indexer.h"
#include "mainwindow/loaded_page_fetcher.h"
#include "mainwindow/modules.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/transfer_module.h"

namespace {

std::unique_ptr<Window::PageFetcher> LoadTransferFetcher(const transfer::FetchOptions& options,
                                                         std::string& error) {
  auto make = reinterpret_cast<TarnwickNewPageFetcherFunction>(
      Window::ModuleEntryPoint(kTarnwickTransferModule, kTarnwickNewPageFetcherName, error));
  // When no entry point was found, nothing is called and the caller gets a null fetcher.
  return std::unique_ptr<Window::PageFetcher>(make ? make(options, error) : nullptr);
}

}  // namespace

extern "C" int TarnwickRunScan(const Window::Command& command) {
  try {
    transfer::FetchOptions options = Window::WithScanOptions(command, Window::FetchOptionsFromEnvironment());
    // The callback refers to options rather than copying it, so options must be declared before
    // the fetcher and outlive it.
    Window::LoadedPageFetcher fetcher(
        [&options](std::string& error) { return LoadTransferFetcher(options, error); });
    Window::ScanMode mode = command.refresh ? Window::ScanMode::kRefresh : Window::ScanMode::kNewPages;
    // Standard error is the stream tested because the scan writes there; a quiet scan counts as
    // having no terminal.
    Window::ScanView view{.quiet = command.quiet, .terminal = !command.quiet && ::isatty(STDERR_FILENO) == 1};
    Window::ScanIndexing indexing(std::cerr);
    return Window::RunScanCommand(fetcher, options.jobs, std::cerr, view, mode, &indexing);
  } catch (const std::exception& error) {
    std::cerr << "tarnwick: " << error.what() << "\n";
    return 1;
  }
}
