#include "logfiles/entries.h"

#include "databank/lines.h"
#include "platform/timetext.h"

namespace File::detail {

std::string HeaderLine(const platform::ClockReading& r) {
  return "--- Entry by DVQ Default on " + platform::DateText(r) + " " + platform::TimeText(r) +
         platform::FractionText(r);
}

bool IsHeaderLine(std::string_view line) { return line.substr(0, 3) == "---"; }

std::string TopEntryText(std::string_view queue) {
  std::string text;
  bool seenHeader = false;
  Data::detail::ForEachLine(queue, [&](std::string_view line, int64_t) {
    if (IsHeaderLine(line)) {
      if (seenHeader) return false;
      seenHeader = true;
      return true;
    }
    text.append(line);
    text += "\r\n";
    return true;
  });
  return text;
}

std::string EntriesAfterTop(std::string_view queue) {
  std::string rest;
  bool seenHeader = false;
  bool copying = false;
  Data::detail::ForEachLine(queue, [&](std::string_view line, int64_t) {
    if (IsHeaderLine(line)) {
      copying = copying || seenHeader;
      seenHeader = true;
    }
    if (copying) {
      rest.append(line);
      rest += "\r\n";
    }
    return true;
  });
  return rest;
}

}  // namespace File::detail
