#include "platform/temporary_directory.h"

#include "platform/resolve.h"

namespace platform {

std::string FallbackTemporaryDirectory() {
  for (const char* variable : {"ZEL", "TEMP", "TMP"}) {
    std::string value = EnvironmentPath(variable);
    if (!value.empty()) return value;
  }
  return ProgramDirectoryText();
}

}  // namespace platform
