// The local page files: a page file always holds one whole page, since every new
// content is written under a temporary name and renamed into place.
#pragma once

#include <cstdint>
#include <string>

namespace Window {

// Length of the file at a Windows-form path; -1 when there is none.
int64_t PageLength(const std::string& winPath);

// Renames a finished temporary file over the page file; on failure the temporary
// file is removed.
bool PlacePage(const std::string& temporaryHostPath, const std::string& pageHostPath);

// Whether two files hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& hostPathA, const std::string& hostPathB);

// Replaces the page file by an empty one.
bool PlaceEmptyPage(const std::string& pageHostPath);

// Removes what scans that were killed left in the folder: the hidden bodies
// (".Web<i>.html.part.<pid>.<n>") and empty pages (".Web<i>.html.page.<pid>.<n>") that
// they never placed. Only regular files of this user whose process is gone go; a live
// scan's files stay.
void RemoveDeadPageLeftovers(const std::string& folderWinPath);

}  // namespace Window
