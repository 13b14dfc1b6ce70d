/*
 * Reads databank files from the top, one line at a time, for callers that want a key's first value
 * or the last key that satisfies a test. Both searches feed a LineReader's lines through the
 * shared key and value grammar; one stops at its first hit, the other has to read to the end.
 */
#include "databank/reading.h"

#include <algorithm>

#include "databank/lines.h"
#include "platform/winpath.h"

namespace Data::detail {

platform::File OpenForReading(const std::string& path) {
  if (path.empty() || !platform::FileExists(path)) return {};
  return platform::File::Open(path, platform::OpenMode::kRead);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view upperNeedle) {
  // Only the letters of text are upper-cased, so a lower-case letter in the needle would never
  // match.
  auto found = std::search(text.begin(), text.end(), upperNeedle.begin(), upperNeedle.end(),
                           [](char a, char b) { return platform::AsciiUpper(a) == b; });
  // With text and needle both empty the search returns the end although the needle counts as held;
  // the second test covers that.
  return found != text.end() || upperNeedle.empty();
}

std::optional<std::string> FirstValueOf(const std::string& path, const std::string& key) {
  auto info = platform::StatFile(path);
  if (!info) return std::nullopt;
  platform::File file = platform::File::OpenHost(info->hostPath, platform::OpenMode::kRead, false);
  if (!file.ok()) return std::nullopt;
  KeyMatcher matcher(key);
  LineReader reader(file);
  std::string_view line;
  int64_t position = 0;
  while (reader.Next(line, position)) {
    // The value is copied because the line lives in the reader's buffer. A key with an empty value
    // gives an empty string, not nullopt.
    if (matcher.Matches(line)) return std::string(ValueView(line));
  }
  return std::nullopt;
}

LastMatch LastMatchingKey(const std::string& path,
                          const std::function<bool(std::string_view key, std::string_view value)>& matches) {
  LastMatch match;
  platform::File file = OpenForReading(path);
  if (!file.ok()) return match;
  // Set before the search, so a file that was read without a match differs from one that could not
  // be opened, which leaves 0.
  match.channel = file.channel();
  LineReader reader(file);
  std::string_view line;
  int64_t position = 0;
  while (reader.Next(line, position)) {
    // A line without "=" would otherwise reach matches with an empty key and the whole line as its
    // value.
    if (line.find('=') == std::string_view::npos) continue;
    std::string_view key = KeyView(line);
    // Each later match replaces the earlier one: for "a=1", "b=1" and a test for the value "1",
    // the result is "b".
    if (matches(key, ValueView(line))) match.key = key;
  }
  return match;
}

}  // namespace Data::detail
