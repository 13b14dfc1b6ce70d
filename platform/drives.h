// The drive map: which host folder stands for each Windows drive letter.
//   C:  $ZEL_DRIVE_C, by default $XDG_DATA_HOME/zel/drive_c (created on first use)
//   X:  $ZEL_DRIVE_X for any letter X
//   Z:  the host root "/" unless ZEL_DRIVE_Z is set
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/winpath.h"

namespace platform {

// Host folder of a drive, without a trailing "/" (except for "/"); nullopt when the
// drive is not mapped.
std::optional<std::string> DriveRoot(char drive);

// The host path of a normalised Windows path, components taken as written.
std::optional<std::string> LiteralHostPath(const WinPath& path);

// The Windows form of a host path: under the mapped drive with the longest matching
// root, otherwise "Z:" + the path with "\".
std::string WindowsFormOfHostPath(std::string_view hostPath);

// Forgets the memoised drive roots (after a test changed the environment).
void ResetDriveMap();

}  // namespace platform
