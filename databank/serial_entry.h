// Appending to a serial list as one step under the databank's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace Data::detail {

struct SerialEntryWritten {
  std::string key;
  std::optional<platform::FileInfo> appended;  // the file after the line was appended
};

// Set of value under the list's first entry from number `from` on that the file leaves
// free (or blank), that number chosen while the databank's lock is held, so that
// appenders in several processes never take the same one. Returns the key written.
SerialEntryWritten SetSerialEntry(const std::string& databank, const std::string& listName, int32_t from,
                                  const std::string& value);

}  // namespace Data::detail
