// A drive C: and program directory of the fuzz process's own, so that targets that
// touch files never reach the user's suite files.
#pragma once

#include <string>

namespace fuzz {

// Creates the folders once, points ZEL_DRIVE_C and ZEL_PROGRAM_DIR at them and clears
// ZEL, TEMP and TMP; returns the host folder of drive C:. Call before any library code.
const std::string& SandboxDriveC();

}  // namespace fuzz
