// Where a write through a Windows-form path may land. Links are followed, so a
// databank that is a link is written through its target by every method alike; but a
// link must not carry a write out of its drive, nor can a link or another user's file
// planted in a folder that others may write (/tmp) divert one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct CheckedTarget {
  std::string hostPath;  // every link followed; its last part is no link
  bool inSharedFolder = false;
};

// The host path a write through winPath touches, every link followed: a rewrite that
// replaces it replaces the target, never the link. nullopt when that lies outside the
// host folder of the path's drive (drive Z:, the whole host, excepted), when it is a
// dangling link, or when the path or its target is a link or another user's file in a
// folder that others may write.
std::optional<CheckedTarget> CheckWriteTarget(std::string_view winPath);
std::optional<std::string> WriteTarget(std::string_view winPath);

// Whether others than this user may make files in the host folder: world-writable or
// sticky.
bool SharedFolder(const std::string& hostFolder);

}  // namespace platform
