// The plainest reading of text as lines, against which the fast readers are checked:
// a line ends at LF, one CR before the LF belongs to the line end, and a last line
// without LF is a line too; a final LF starts no further line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ReferenceLine {
  std::string text;
  int64_t position;  // of the line's first byte
};

inline std::vector<ReferenceLine> ReferenceLines(std::string_view content) {
  std::vector<ReferenceLine> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t newline = content.find('\n', start);
    if (newline == std::string_view::npos) {
      lines.push_back({std::string(content.substr(start)), static_cast<int64_t>(start)});
      break;
    }
    std::string_view line = content.substr(start, newline - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({std::string(line), static_cast<int64_t>(start)});
    start = newline + 1;
  }
  return lines;
}

// Without leading and trailing spaces; tabs stay.
inline std::string_view ReferenceTrim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

inline std::string ReferenceUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace fuzz
