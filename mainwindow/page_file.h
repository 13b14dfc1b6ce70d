// The local page files: a page file always holds one whole page, since every new
// content is staged aside and put in place in one step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/staged_file.h"

namespace Window {

// Length of the file at a Windows-form path; -1 when there is none.
int64_t PageLength(const std::string& winPath);

// Puts a whole page in its place, over the page file; either way the staged page is
// used up.
bool PlacePage(platform::StagedFile& page);

// Whether the staged page, of length bytes, holds the bytes of the file at hostPath;
// false when either cannot be read.
bool SameContent(platform::StagedFile& page, int64_t bytes, const std::string& hostPath);

// Replaces the page file by an empty one.
bool PlaceEmptyPage(const std::string& pageHostPath);

// Removes what scans that were killed left in the folder: the hidden bodies
// (".Web<i>.html.part.<pid>.<n>") and empty pages (".Web<i>.html.page.<pid>.<n>") that
// they never placed. Only regular files of this user whose process is gone go; a live
// scan's files stay.
void RemoveDeadPageLeftovers(const std::string& folderWinPath);

}  // namespace Window
