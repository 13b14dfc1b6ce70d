/*
 * Writes entry headers and splits a queue at its second header line. Both split methods pass lines
 * to AfterTop, whose two flags outlast a call, so blocks must arrive in queue order with no line
 * cut in two.
 */
#include "logfiles/entries.h"

#include "databank/lines.h"
#include "platform/timetext.h"

namespace File::detail {

std::string HeaderLine(const platform::ClockReading& r) {
  return "--- Entry by DVQ Default on " + platform::DateText(r) + " " + platform::TimeText(r) +
         platform::FractionText(r);
}

bool IsHeaderLine(std::string_view line) { return line.substr(0, 3) == "---"; }

bool TopEntrySplit::AfterTop(std::string_view line) {
  if (IsHeaderLine(line)) {
    // Must precede the seenHeader_ update: the first header finds it false and leaves the top
    // entry open, the second finds it true and ends it.
    afterTop_ = afterTop_ || seenHeader_;
    seenHeader_ = true;
  }
  return afterTop_;
}

bool TopEntrySplit::TopText(std::string_view block, std::string& text) {
  Data::detail::ForEachLine(block, [&](std::string_view line, int64_t) {
    // Stops the walk at the second header; nothing later in the block belongs to the top entry.
    if (AfterTop(line)) return false;
    if (!IsHeaderLine(line)) {
      text.append(line);
      text += "\r\n";
    }
    return true;
  });
  return !afterTop_;
}

void TopEntrySplit::EntriesAfterTop(std::string_view block, std::string& rest) {
  Data::detail::ForEachLine(block, [&](std::string_view line, int64_t) {
    if (AfterTop(line)) {
      rest.append(line);
      rest += "\r\n";
    }
    return true;
  });
}

std::string TopEntryText(std::string_view queue) {
  std::string text;
  TopEntrySplit().TopText(queue, text);
  return text;
}

std::string EntriesAfterTop(std::string_view queue) {
  std::string rest;
  TopEntrySplit().EntriesAfterTop(queue, rest);
  return rest;
}

}  // namespace File::detail
