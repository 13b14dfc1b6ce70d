// Where the suite keeps its temporary files when the machine locator names no place.
#pragma once

#include <string>

namespace platform {

// The first of the environment variables "ZEL", "TEMP" and "TMP" that is set, else
// the program directory; in Windows form.
std::string FallbackTemporaryDirectory();

}  // namespace platform
