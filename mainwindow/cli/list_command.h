// `tarnwick list`: each entry of the address list with what its page is, read from
// the list, "Local copies" and the program directory in one pass each, so that a list
// of 100,000 entries prints at once.
#pragma once

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

namespace Window {

struct ListedEntry {
  enum class State { kNotFetched, kStored, kFailed };
  int32_t number = 0;
  std::string address;
  State state = State::kNotFetched;
  int64_t size = 0;         // stored: the page file's bytes
  std::time_t written = 0;  // stored: when the page file was written
};

// The entries 1 to the length of the address list; databank access is started.
std::vector<ListedEntry> ReadListedEntries();

// One line per entry, "NUMBER\tADDRESS\tSTATE", or a JSON array.
std::string ListText(const std::vector<ListedEntry>& entries);
std::string ListJson(const std::vector<ListedEntry>& entries);

int RunListCommand(bool json, std::ostream& out);

}  // namespace Window
