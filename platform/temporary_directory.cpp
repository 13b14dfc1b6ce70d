/*
 * Lists candidate folders for temporary files and tests one for use. The program directory is
 * appended unconditionally, so the chain always has a first entry.
 */
#include "platform/temporary_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/resolve.h"

namespace platform {

std::string FallbackTemporaryDirectory() { return TemporaryDirectoryChain().front(); }

std::vector<std::string> TemporaryDirectoryChain() {
  std::vector<std::string> chain;
  for (const char* variable : {"ZEL", "TEMP", "TMP"}) {
    std::string value = EnvironmentPath(variable);
    if (!value.empty()) chain.push_back(value);
  }
  chain.push_back(ProgramDirectoryText());
  return chain;
}

bool FolderTakesFiles(const std::string& winFolder) {
  struct stat st {};
  bool exists = false;
  auto hostPath = HostPath(winFolder.empty() ? "\\" : winFolder, st, exists);
  // Making an entry in a folder takes search permission besides write permission.
  return hostPath && exists && S_ISDIR(st.st_mode) && ::access(hostPath->c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform
