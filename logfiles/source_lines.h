// Source lines of interface entries: "SET SOURCE = " + the sending machine's local ID,
// in front of the entry's text. They ask STATUS for the local ID while STATUS writes
// its log through module File, so they live in the library source_lines of their own,
// which keeps logfiles free of a dependency on status.
#pragma once

#include <string>

#include "databank/data.h"

namespace File {

// The text behind a source line naming source; a blank source or "0.0.0.0" names
// this machine's local ID, read and logged by STATUS::RetrieveLocalId. Empty when text
// is blank. Writes no file.
std::string AddSourceLine(std::string source, std::string text);
// Splits a text that begins with a source line of the written form ("SET SOURCE",
// in any letter case, with its "=" before the first CR LF) into the source (key) and
// the rest without blanks or one CR LF at either end (value). Any other text is kept
// whole as the value, with this machine's local ID (STATUS::RetrieveLocalId) as the
// source. Writes no file.
Data::LineRecord SplitSourceLine(std::string text);
// The text without one CR LF at its start and one at its end, then without the
// blanks at either end.
std::string StripLineEnds(std::string text);

}  // namespace File
