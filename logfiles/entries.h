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

// Splits a queue into its top entry and the entries after it, the queue handed over
// from its start in blocks of whole lines (the last line of the queue may lack its
// line end), so that a reader keeps no more than a block. One split serves either
// TopText or EntriesAfterTop, not both.
class TopEntrySplit {
 public:
  // Appends the block's lines that are text lines of the top entry, each with CR LF,
  // to text; lines before the first header belong to it. False once the top entry
  // has ended: later blocks hold none of it.
  bool TopText(std::string_view block, std::string& text);
  // Appends the block's lines from the queue's second header on, each with CR LF, to
  // rest.
  void EntriesAfterTop(std::string_view block, std::string& rest);

 private:
  // Whether the line, the next of the queue, lies past the top entry.
  bool AfterTop(std::string_view line);

  bool seenHeader_ = false;
  bool afterTop_ = false;
};

// The top entry's text lines of a whole queue, each with CR LF.
std::string TopEntryText(std::string_view queue);
// Every line of a whole queue from the second header on, each with CR LF: the queue
// without its top.
std::string EntriesAfterTop(std::string_view queue);

}  // namespace File::detail
