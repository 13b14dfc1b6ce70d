/*
 * Turns Windows path text into a drive and a list of components, resolved against a current
 * folder, and back into text. Parsing picks the starting components first, then applies the rest
 * of the text onto them, so the result holds no "." or "..".
 */
#include "platform/winpath.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters that no Windows file name may hold.
bool IsForbiddenInName(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Where char is signed, bytes above 127 are negative; without the cast they would pass as
  // control characters.
  if (u < 32) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// Applies the components of a relative text onto base, collapsing "." and "..".
bool AppendComponents(std::string_view text, std::vector<std::string>& parts) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    std::string_view part = text.substr(start, i - start);
    // An empty part comes from separators at the end of the text.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // the root's parent is the root
      continue;
    }
    for (char c : part) {
      // Parts already applied stay in the list on failure; ParseWindowsPath then drops the whole
      // path.
      if (IsForbiddenInName(c)) return false;
    }
    parts.emplace_back(part);
  }
  return true;
}

}  // namespace

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool HasDrive(std::string_view text) { return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':'; }

std::string WinPath::Text() const {
  // Braces make a string of these two characters; parentheses would select the count and character
  // constructor.
  std::string text{drive, ':'};
  // Only the root ends in a separator: "C:\", but "C:\Prog".
  if (parts.empty()) return text + "\\";
  for (const std::string& part : parts) {
    text += '\\';
    text += part;
  }
  return text;
}

std::optional<WinPath> ParseWindowsPath(std::string_view text, const WinPath& currentDir) {
  if (text.empty()) return std::nullopt;
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) return std::nullopt;
  WinPath path;
  std::string_view rest = text;
  if (HasDrive(text)) {
    path.drive = AsciiUpper(text[0]);
    // The drive's colon is cut off here, since a colon in any component is refused.
    rest = text.substr(2);
    bool rooted = !rest.empty() && IsSeparator(rest[0]);
    // "D:name" is relative to the current folder only when that folder is on D:.
    if (!rooted && path.drive == currentDir.drive) path.parts = currentDir.parts;
  } else {
    path.drive = currentDir.drive;
    if (!IsSeparator(text[0])) path.parts = currentDir.parts;
  }
  if (!AppendComponents(rest, path.parts)) return std::nullopt;
  return path;
}

}  // namespace platform
