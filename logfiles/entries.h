// The layout of an interface file: entries, oldest first, each a header line and
// the lines of its text.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace File::detail {

// "--- Entry by DVQ Default on 08-15-2004 17:03:15.25"
std::string HeaderLine(const platform::ClockReading& r);
// Any line that starts with "---" opens an entry, whoever wrote it.
bool IsHeaderLine(std::string_view line);

// The text lines of the top entry, each with CR LF; lines before the first header
// belong to it.
std::string TopEntryText(std::string_view queue);
// Every line from the second header on, each with CR LF: the queue without its top.
std::string EntriesAfterTop(std::string_view queue);

}  // namespace File::detail
