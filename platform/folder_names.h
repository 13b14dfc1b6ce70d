// The names a folder holds, for case-blind lookups of names that are not there as
// written. A scan creates thousands of files in one folder and looks each name up
// before it exists; reading the whole folder for each lookup would make it quadratic.
// A listing answers only while the folder is as it was listed (same device, inode and
// modification time to the nanosecond), and follows the changes this process makes to
// the folder through the file layer.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

namespace platform::detail {

// The entry of folder whose name equals name without regard to case, the smallest of
// several so the choice does not depend on folder order; nullopt when none or the
// folder cannot be read. folderStat is a stat of the folder taken just now.
std::optional<std::string> FindInFolder(const std::string& folder, const struct stat& folderStat,
                                        const std::string& name);

// Runs change, which adds the entry at host path `added` and removes the one at
// `removed` (either may be empty) and reports whether it succeeded, keeping the
// listings of their folders current; both paths count as changed by this process.
bool ChangeFolders(const std::string& removed, const std::string& added, const std::function<bool()>& change);

void ForgetFolderListings();

}  // namespace platform::detail
