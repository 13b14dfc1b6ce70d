// Text from the address list or the command line, made safe for a terminal.
#pragma once

#include <string>

namespace Window {

// Control characters show as \xHH, never as themselves.
std::string Shown(const std::string& text);

}  // namespace Window
