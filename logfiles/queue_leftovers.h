// Swap names that deletions of a queue left behind when they were killed.
#pragma once

#include <string>

namespace File::detail {

// Removes, from the temporary directory, the swap names of deletions of the queue
// named by fileName whose owner is gone: regular empty files of this user that
// nobody holds locked. A live deletion holds its name locked; a swap of another
// program of the suite holds the moved queue and is never empty; both stay.
void RemoveDeadSwapClaims(const std::string& tempDir, const std::string& fileName);

}  // namespace File::detail
