// `tarnwick list`: each entry of the address list with what its page is, read from
// the list, "Local copies" and the program directory in one pass each, so that a list
// of 100,000 entries prints at once.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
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
  std::string title;        // stored: the page's title from the search index, if it has one
};

// Calls take(entry) for the entries 1 to the length of the address list, in order,
// one at a time, so that a long list is never held whole; databank access is started.
// Titles are read from the search index only when asked for.
void ForEachListedEntry(bool titles, const std::function<void(const ListedEntry&)>& take);
std::vector<ListedEntry> ReadListedEntries(bool titles = true);

// One line per entry, "NUMBER\tADDRESS\tSTATE", with "\tTITLE" after it when titles are
// asked for and the page has one; or a JSON array, with every title there is.
std::string ListLine(const ListedEntry& entry, bool titles);
std::string ListText(const std::vector<ListedEntry>& entries, bool titles = false);
std::string JsonItem(const ListedEntry& entry);
std::string ListJson(const std::vector<ListedEntry>& entries);

// Titles go to a terminal only: scripts that read the three columns keep them.
int RunListCommand(bool json, std::ostream& out, bool terminal = false);

}  // namespace Window
