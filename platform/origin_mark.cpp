/*
 * Keeps a text in an extended attribute of the file itself, through calls that do not follow a
 * symbolic link.
 */
#include "platform/origin_mark.h"

#include <sys/xattr.h>

namespace platform {

namespace {
constexpr char kAttribute[] = "user.zel.origin";
constexpr size_t kLongestOrigin = 4096;
}  // namespace

bool MarkOrigin(const std::string& hostPath, const std::string& origin) {
  return ::lsetxattr(hostPath.c_str(), kAttribute, origin.data(), origin.size(), 0) == 0;
}

std::optional<std::string> OriginMark(const std::string& hostPath) {
  std::string origin(kLongestOrigin, '\0');
  // A value longer than the buffer makes the call fail, so it reads as no mark, just as an empty
  // one does.
  ssize_t n = ::lgetxattr(hostPath.c_str(), kAttribute, origin.data(), origin.size());
  if (n <= 0) return std::nullopt;
  origin.resize(static_cast<size_t>(n));
  return origin;
}

}  // namespace platform
