// The program's modules: the window and the transfers each come with libraries that
// only their own work needs, so each is loaded only for that work.
#pragma once

#include <memory>
#include <string>

#include "mainwindow/page_fetcher.h"
#include "mainwindow/transfer/fetch_options.h"

namespace Window {

// The entry point `name` of the module fileName, beside the program or where the
// installation puts it (../lib/tarnwick); null, with why in error, when there is none.
// The modules bind their own references when loaded (they are linked with -z now), so
// a module that cannot run is told here; the libraries behind them bind lazily, sparing
// the lookups of all that a scan never calls.
void* ModuleEntryPoint(const char* fileName, const char* name, std::string& error);

// A page fetcher from the transfer module; null, with why in error, when the module
// cannot be loaded or the transfers cannot start.
std::unique_ptr<PageFetcher> NewTransferFetcher(const transfer::FetchOptions& options, std::string& error);

}  // namespace Window
