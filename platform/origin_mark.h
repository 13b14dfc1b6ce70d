// Where a file came from, recorded beside its content where the suite's programs do
// not look: an extended attribute of the file. A file keeps it when renamed, so a
// databank renamed to a swap name still tells which databank it was.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Records origin (a host path) on the file at hostPath, never following a link.
// False when the file system keeps no such attributes or the file cannot take it.
bool MarkOrigin(const std::string& hostPath, const std::string& origin);
// The origin recorded on the file at hostPath; nullopt when none is.
std::optional<std::string> OriginMark(const std::string& hostPath);

}  // namespace platform
