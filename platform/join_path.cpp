/*
 * Joins by the folder's last character alone; an empty folder gives "\name".
 */
#include "platform/join_path.h"

namespace platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

}  // namespace platform
