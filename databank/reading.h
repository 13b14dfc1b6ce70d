// Helpers of the operations that read a databank file from the top, line by line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace Data::detail {

// The databank file at a resolved path, open for reading on a channel; not ok when no
// file stands there (hidden files count as missing) or it cannot be opened.
platform::File OpenForReading(const std::string& path);

// The key of the last entry line (a line holding "=") for which matches(key, value)
// holds, both trimmed; the channel the file was read on, 0 when it could not be.
struct LastMatch {
  std::string key;
  int channel = 0;
};
LastMatch LastMatchingKey(const std::string& path,
                          const std::function<bool(std::string_view key, std::string_view value)>& matches);

// Whether text holds upperNeedle (already upper-cased) anywhere, ignoring ASCII case.
bool ContainsIgnoringCase(std::string_view text, std::string_view upperNeedle);

// The value of the first line of key, as a reader of the key sees it; nullopt when
// the file holds no line of the key or cannot be read. Opens no channel.
std::optional<std::string> FirstValueOf(const std::string& path, const std::string& key);

// NumberOfLines, handing back the state of the file as it found it (nullopt when it
// found none), so a caller that reads the file next needs no second look.
int32_t NumberOfLines(const std::string& databank, std::optional<platform::FileInfo>& info);

}  // namespace Data::detail
