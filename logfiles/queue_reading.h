// Reading an interface file from its start in blocks of whole lines, so that what a
// reader keeps is bounded by a block and not by the queue, and a reader of the top
// entry stops where it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace File::detail {

// The text lines of the top entry of the open queue, each with CR LF, read only as
// far as the top entry reaches; nullopt on a failed read.
std::optional<std::string> ReadTopEntryText(platform::File& queue);

// Writes the open queue's lines from its second header on, each with CR LF, to out,
// a block at a time: the number of bytes of the queue read, nullopt when a read or
// write failed.
std::optional<int64_t> CopyEntriesAfterTop(platform::File& queue, platform::File& out);

}  // namespace File::detail
