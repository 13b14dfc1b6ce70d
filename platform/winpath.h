// Pure text handling of Windows-form paths: no disk access.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An absolute Windows-form path, normalised: drive letter in upper case, no "." or
// ".." components, no empty components.
struct WinPath {
  char drive = 'C';
  std::vector<std::string> parts;

  std::string Text() const;  // "C:\a\b", "C:\" for a drive root
  bool operator==(const WinPath&) const = default;
};

// Turns a path as the logic writes it into a normalised absolute path, the way
// Windows does: "/" and "\" both separate, repeated separators count once,
// "." is dropped and ".." never climbs above the drive's root. A path without a drive
// is taken relative to currentDir; one beginning with "\" lies on currentDir's drive.
// Refused (nullopt): empty text, UNC paths, a ":" outside the drive designation,
// characters no Windows name may hold.
std::optional<WinPath> ParseWindowsPath(std::string_view text, const WinPath& currentDir);

// True for a drive designation followed by a separator or nothing ("C:\x", "d:").
bool HasDrive(std::string_view text);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
