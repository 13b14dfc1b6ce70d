// The entry point of the window module: opens the window with Qt's command line and
// runs it until it closes; the program's exit status.
#pragma once

extern "C" {
using TarnwickRunWindowFunction = int (*)(int argc, char** argv);
inline constexpr char kTarnwickRunWindowName[] = "TarnwickRunWindow";
__attribute__((visibility("default"))) int TarnwickRunWindow(int argc, char** argv);
}

// The module's file name; it stands beside the program, or in ../lib/tarnwick once installed.
inline constexpr char kTarnwickWindowModule[] = "tarnwick-window.so";
