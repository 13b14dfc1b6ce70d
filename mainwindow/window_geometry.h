// The window's size and place, kept in a setting of the program's own beside
// "Window state", which keeps its meaning (0 normal, 1 minimised, 2 maximised).
#pragma once

#include <string>

namespace Window {

inline constexpr char kGeometrySetting[] = "Window geometry";

// The geometry as the window layer encodes it in text; empty when none was saved.
std::string SavedGeometry();
void SaveGeometry(const std::string& encoded);

}  // namespace Window
