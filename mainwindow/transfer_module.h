// The entry point of the transfer module: the page fetcher on libcurl and the TLS
// libraries behind it. The scan loads it at its first fetch, so that a scan with
// nothing to fetch starts without them.
#pragma once

#include <string>

#include "mainwindow/page_fetcher.h"
#include "mainwindow/transfer/fetch_options.h"

extern "C" {
using TarnwickNewPageFetcherFunction = Window::PageFetcher* (*)(const transfer::FetchOptions& options,
                                                                std::string& error);
inline constexpr char kTarnwickNewPageFetcherName[] = "TarnwickNewPageFetcher";
// A fetcher for the caller to delete; null, with why in error, when the transfers
// cannot start.
__attribute__((visibility("default"))) Window::PageFetcher* TarnwickNewPageFetcher(
    const transfer::FetchOptions& options, std::string& error);
}

// The module's file name; it stands beside the program, or in ../lib/tarnwick once installed.
inline constexpr char kTarnwickTransferModule[] = "tarnwick-transfer.so";
