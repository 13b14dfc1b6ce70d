// The entry point of the scan module: `tarnwick scan` with the transfer libraries. The
// program loads it only to scan, so that its other commands, `tarnwick search` above
// all, start without loading libcurl and the TLS libraries behind it.
#pragma once

#include "mainwindow/cli/command_line.h"

extern "C" {
using TarnwickRunScanFunction = int (*)(const Window::Command& command);
inline constexpr char kTarnwickRunScanName[] = "TarnwickRunScan";
// The scan that command asks for; the scan's exit status.
__attribute__((visibility("default"))) int TarnwickRunScan(const Window::Command& command);
}

// The module's file name; it stands beside the program, or in ../lib/tarnwick once installed.
inline constexpr char kTarnwickScanModule[] = "tarnwick-scan.so";
