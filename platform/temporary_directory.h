// Where the suite keeps its temporary files when the machine locator names no place.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The first of the environment variables "ZEL", "TEMP" and "TMP" that is set, else
// the program directory; in Windows form.
std::string FallbackTemporaryDirectory();
// Every place of that chain, in its order: the set ones of "ZEL", "TEMP" and "TMP",
// then the program directory.
std::vector<std::string> TemporaryDirectoryChain();
// Whether a new file can be made in the folder (Windows form; empty text is the root
// of the current drive): it exists, is a folder, and this process may write there.
bool FolderTakesFiles(const std::string& winFolder);

}  // namespace platform
