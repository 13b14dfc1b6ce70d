#include "project/entry_suffix.h"

#include "platform/winpath.h"
#include "project/list_file.h"

namespace Org::detail {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

EntrySuffix::EntrySuffix(std::string_view path) : upperPath_(platform::AsciiUpper(path)) {
  if (upperPath_.size() < kWord) return;
  // Setting bit 0x20 folds an upper-case letter to lower case, and makes no other
  // byte equal to a lower-case letter, so the word compare ignores letter case exactly.
  char word[kWord];
  char fold[kWord];
  for (size_t i = 0; i < kWord; ++i) {
    char c = upperPath_[upperPath_.size() - kWord + i];
    fold[i] = IsAsciiLetter(c) ? 0x20 : 0;
    word[i] = static_cast<char>(c | fold[i]);
  }
  std::memcpy(&tailWord_, word, kWord);
  std::memcpy(&tailFold_, fold, kWord);
}

bool EntrySuffix::EndsEntrySlowly(std::string_view line, std::string_view body) const {
  const char* tail = body.data() + body.size() - upperPath_.size();
  for (size_t i = 0; i < upperPath_.size(); ++i) {
    if (platform::AsciiUpper(tail[i]) != upperPath_[i]) return false;
  }
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view value = Data::detail::TrimBlanks(line.substr(equals + 1));
  return value.size() >= upperPath_.size() && IsListKey(Data::detail::TrimBlanks(line.substr(0, equals)));
}

}  // namespace Org::detail
