// The status line a scan redraws on a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/page_fetcher.h"

namespace Window {

// "12/100 entries done, 3 transfers under way, 1.5 MB at 420.0 KB/s": the rate is that
// of the whole scan so far, seconds long. Short enough for a terminal's line.
std::string LiveStatus(int32_t done, int32_t count, const PageFetcher::Activity& activity, double seconds);

}  // namespace Window
