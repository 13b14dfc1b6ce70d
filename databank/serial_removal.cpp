// Serial lists: taking entries out, keeping the list without holes.
#include <algorithm>
#include <charconv>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/reading.h"
#include "databank/state.h"
#include "databank/writer.h"
#include "platform/files.h"
#include "platform/winpath.h"
#include "platform/write_failures.h"

namespace Data {

using detail::TrimBlanks;

namespace {

std::string EntryKey(const std::string& name, int32_t number) { return name + std::to_string(number); }

// The number i from 1 to length for which key is the list's entry name + i; 0 when
// the key is no entry of the list (another key that merely contains the name).
int32_t EntryNumber(std::string_view key, const std::string& name, int32_t length) {
  std::string_view prefix = name;
  prefix.remove_prefix(std::min(prefix.find_first_not_of(' '), prefix.size()));
  if (key.size() <= prefix.size() || !platform::EqualsIgnoringCase(key.substr(0, prefix.size()), prefix)) {
    return 0;
  }
  std::string_view digits = key.substr(prefix.size());
  if (digits.front() == '0') return 0;
  int32_t number = 0;
  auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || stop != digits.data() + digits.size()) return 0;
  return number >= 1 && number <= length ? number : 0;
}

// Whether the entry that readers see under key holds the value (trimmed, any case).
bool EntryHolds(const std::string& databank, const std::string& key, const std::string& value) {
  auto stored = detail::FirstValueOf(ResolveDatabankPath(databank), key);
  return stored && platform::EqualsIgnoringCase(*stored, TrimBlanks(value));
}

// Moves the value of the last entry, number length, under key and removes the last entry.
void MoveLastInto(const std::string& databank, const std::string& name, const std::string& key,
                  int32_t length) {
  Set(databank, key, Query(databank, EntryKey(name, length)));
  RemoveEntry(databank, EntryKey(name, length));
}

}  // namespace

void RemoveSerialByValue(std::string databank, std::string name, std::string value) {
  int32_t length = NextSerial(databank, name) - 1;
  if (length <= 0) return;
  if (length == 1) {
    if (EntryHolds(databank, EntryKey(name, 1), value)) RemoveEntry(databank, EntryKey(name, 1));
    return;
  }
  std::string key = FindSerial(databank, name, value);
  // Only an entry of the list that really holds the value gives way; a key that
  // merely contains the name, or a later duplicate line, is left alone.
  if (EntryNumber(key, name, length) == 0 || !EntryHolds(databank, key, value)) return;
  MoveLastInto(databank, name, key, length);
}

void RemoveSerialByIndex(std::string databank, std::string name, int32_t number) {
  int32_t length = NextSerial(databank, name) - 1;
  if (number < 1 || number > length) return;
  if (number == length) {
    RemoveEntry(databank, EntryKey(name, length));
  } else {
    MoveLastInto(databank, name, EntryKey(name, number), length);
  }
}

void RemoveAllSerials(std::string databank, std::string name) {
  std::string path = ResolveDatabankPath(databank);
  std::string upperName = platform::AsciiUpper(TrimBlanks(name));
  auto keep = [&](std::string_view line) {
    return line.find('=') == std::string_view::npos ||
           !detail::ContainsIgnoringCase(detail::KeyView(line), upperName);
  };
  detail::RewriteResult result = detail::RewriteDatabank(databank, path, keep, "");
  if (result.failed) platform::ReportWriteFailure("the databank " + databank + " could not be written");
  if (!result.done && !platform::FileExists(path)) {
    detail::IoLog("Database " + databank + " serial 0 RemoveAllSerials [" + name + "] DATABANK NOT FOUND!!");
    return;
  }
  detail::IoLog("Database " + databank + " serial " + std::to_string(result.newFileChannel) +
                " RemoveAllSerials [" + name + "]");
  detail::IoLog("Swap serial " + std::to_string(result.swapChannel) + " RemoveAllSerials");
}

}  // namespace Data
