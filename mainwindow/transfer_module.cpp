/*
 * Creates the page fetcher behind a C-linkage entry point, turning a standard exception from its
 * construction into null and the exception's text.
 */
#include "mainwindow/transfer_module.h"

#include <exception>

#include "mainwindow/transfer_page_fetcher.h"

extern "C" Window::PageFetcher* TarnwickNewPageFetcher(const transfer::FetchOptions& options,
                                                       std::string& error) {
  try {
    return new Window::TransferPageFetcher(options);
  } catch (const std::exception& failure) {
    error = failure.what();
    return nullptr;
  }
}
