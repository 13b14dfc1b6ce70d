// The entry point of the scan module: `tarnwick scan` with the index writer. The program
// loads it only to scan; the scan loads the transfer module at its first fetch.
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
