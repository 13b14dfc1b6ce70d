// Resolution of Windows-form paths to host paths, with the file-name rules of Windows:
// names compare without regard to letter case, a new file keeps the case it was given.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/winpath.h"

namespace platform {

// The program directory in Windows form ("C:\Prog"): ZEL_PROGRAM_DIR (host or Windows
// form), else the running executable's folder, else, when that folder is not
// writable, the per-user folder C:\Tarnwick, created on first use.
const WinPath& ProgramDirectory();
std::string ProgramDirectoryText();
// A sentence telling the user that the per-user folder was taken, when this process
// created it; said once, later calls give nullopt.
std::optional<std::string> ProgramDirectoryNotice();
// The running executable's file name without its extension ("tarnwick").
std::string ExecutableName();
// The value of an environment variable that holds a path, in Windows form ("/tmp"
// becomes "Z:\tmp"); empty when unset or empty.
std::string EnvironmentPath(const std::string& name);

// Parses a Windows-form path against the program directory as current directory.
std::optional<WinPath> Normalise(std::string_view winPath);

// The host path of a Windows-form path: the whole path is tried as written first;
// on a miss each component is found by a case-blind scan of its folder, and the
// components from the first one not found on are kept as written. nullopt when the
// path is refused or its drive is not mapped.
std::optional<std::string> HostPath(std::string_view winPath);
// As HostPath, also telling whether the path names an existing entry and, when it
// does, its stat (symbolic links followed): callers need no second look at the file.
std::optional<std::string> HostPath(std::string_view winPath, struct stat& found, bool& exists);
// As above, with the stat of the entry itself: a symbolic link there is not followed.
std::optional<std::string> HostPathNoFollow(std::string_view winPath, struct stat& found, bool& exists);

// Forgets memoised program directory and drive map (after a test changed the host).
void ResetResolution();

}  // namespace platform
