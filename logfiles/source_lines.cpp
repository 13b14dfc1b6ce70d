// Source lines: "SET SOURCE = " + the sending machine's local ID, in front of the
// text of an interface entry.
#include "logfiles/source_lines.h"

#include <string>
#include <string_view>

#include "databank/data.h"
#include "databank/lines.h"
#include "platform/winpath.h"
#include "status/status.h"

namespace File {

namespace {

using Data::detail::TrimBlanks;

const char kSourceLineStart[] = "SET SOURCE = ";
const char kLineEnd[] = "\r\n";

std::string_view WithoutLeadingLineEnd(std::string_view text) {
  if (text.substr(0, 2) == kLineEnd) text.remove_prefix(2);
  return text;
}

std::string_view WithoutTrailingLineEnd(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == kLineEnd) text.remove_suffix(2);
  return text;
}

bool StartsWithSourceLine(std::string_view text) {
  return text.size() >= 10 && platform::AsciiUpper(text.substr(0, 10)) == "SET SOURCE";
}

}  // namespace

std::string AddSourceLine(std::string source, std::string text) {
  if (TrimBlanks(text).empty()) return {};
  std::string_view trimmed = TrimBlanks(source);
  if (trimmed.empty() || trimmed == "0.0.0.0") source = STATUS::RetrieveLocalId();
  return kSourceLineStart + source + kLineEnd + text;
}

Data::LineRecord SplitSourceLine(std::string text) {
  if (StartsWithSourceLine(text)) {
    size_t equals = text.find('=');
    size_t end = text.find(kLineEnd);
    // Only a source line of the written form is split: one whose "=" comes before a
    // line end. Anything else is text that merely begins like one.
    if (equals != std::string::npos && end != std::string::npos && equals < end) {
      std::string_view view = text;
      std::string source(TrimBlanks(view.substr(equals + 1, end - equals - 1)));
      std::string_view rest = TrimBlanks(view.substr(end + 2));
      return {source, std::string(WithoutTrailingLineEnd(WithoutLeadingLineEnd(rest)))};
    }
  }
  return {STATUS::RetrieveLocalId(), text};
}

std::string StripLineEnds(std::string text) {
  return std::string(TrimBlanks(WithoutTrailingLineEnd(WithoutLeadingLineEnd(text))));
}

}  // namespace File
