// Text from the address list, a page or the command line, made safe for a terminal or
// for JSON.
#pragma once

#include <string>
#include <string_view>

namespace Window {

// Control characters show as \xHH, never as themselves.
std::string Shown(const std::string& text);
// Shown(text) appended to out.
void AppendShown(std::string& out, std::string_view text);

// A JSON string of text: quotes, backslashes and control characters escaped; other
// bytes as they are.
std::string JsonString(const std::string& text);

}  // namespace Window
