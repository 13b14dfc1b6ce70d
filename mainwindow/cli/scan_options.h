// How `tarnwick scan` fetches: the program's transfer settings with those that the
// command line gives in their place.
#pragma once

#include "mainwindow/cli/command_line.h"
#include "mainwindow/transfer/fetch_options.h"

namespace Window {

transfer::FetchOptions WithScanOptions(const Command& command, transfer::FetchOptions options);

}  // namespace Window
