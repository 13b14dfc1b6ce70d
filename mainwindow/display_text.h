// How the window shows the bytes of an address: as UTF-8 when they are valid UTF-8,
// else one character per byte (Latin-1), as the suite's single-byte texts read.
#pragma once

#include <string_view>

namespace Window {

// True for well-formed UTF-8: no stray continuation byte, no truncated sequence, no
// overlong form, no surrogate and nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes);

}  // namespace Window
