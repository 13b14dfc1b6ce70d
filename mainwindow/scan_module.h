// The entry point of the scan module: `tarnwick scan` with the transfer libraries. The
// program loads it only to scan, so that its other commands, `tarnwick search` above
// all, start without loading libcurl and the TLS libraries behind it.
#pragma once

extern "C" {
using TarnwickRunScanFunction = int (*)(int jobs);
inline constexpr char kTarnwickRunScanName[] = "TarnwickRunScan";
// jobs 0 takes the default; the scan's exit status.
__attribute__((visibility("default"))) int TarnwickRunScan(int jobs);
}

// The module's file name; it stands beside the program, or in ../lib/tarnwick once installed.
inline constexpr char kTarnwickScanModule[] = "tarnwick-scan.so";
