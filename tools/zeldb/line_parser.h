// The word syntax of zeldb's batch lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeldb {

// The words of one line, or the reason the line is refused.
struct ParsedLine {
  std::vector<std::string> words;  // empty for a blank line or a comment
  std::string problem;             // empty when the line was accepted

  bool ok() const { return problem.empty(); }
};

// Splits a line at blanks (spaces and tabs). A word in double quotes may hold blanks,
// and "" inside it stands for one double quote; backslashes are ordinary characters.
// A quote must open a word and its closing quote must end one, so that a line such
// as  Set db key"x y"  is refused instead of silently split. A line whose first
// non-blank character is "#" is a comment.
ParsedLine ParseLine(std::string_view line);
// As above, with the longest word made in the line's own storage, so that a long line
// is not held twice.
ParsedLine ParseLine(std::string&& line);

}  // namespace zeldb
