// Qt ends the program with an abort when its X display cannot be reached; the program
// tries the connection first and says so in one line instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Window {

// Whether Qt will open the window on X: no other platform is asked for, on the command
// line or in QT_QPA_PLATFORM, and no Wayland display is named. platformVar is
// QT_QPA_PLATFORM's value, waylandDisplay WAYLAND_DISPLAY's.
bool WindowGoesToX(const std::vector<std::string>& args, const std::string& platformVar,
                   const std::string& waylandDisplay);

// Why the X display cannot be reached; nullopt when a connection to it succeeds, or
// when the X client library is not there to try (Qt then reports for itself).
std::optional<std::string> UnreachableXDisplay(const std::string& display);

}  // namespace Window
