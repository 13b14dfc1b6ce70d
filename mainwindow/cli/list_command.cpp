#include "mainwindow/cli/list_command.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/cli/shown_text.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search/title_lookup.h"
#include "platform/resolve.h"
#include "platform/winpath.h"
#include "project/org.h"

namespace Window {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The number between prefix and suffix (both in any letter case) of a name such as
// "File12" or "Web12.html", as the scan writes such names; 0 for any other name.
int32_t NumberBetween(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size() ||
      !platform::EqualsIgnoringCase(name.substr(0, prefix.size()), prefix) ||
      !platform::EqualsIgnoringCase(name.substr(name.size() - suffix.size()), suffix)) {
    return 0;
  }
  std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.front() < '1' || digits.front() > '9') return 0;
  int32_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

int32_t EntryNumber(const std::string& key) { return NumberBetween(key, "file", ""); }

// Calls take(number, value) for each "File" + number line of a project list, in file
// order. A list that does not exist yet is not created: listing changes nothing.
template <typename Take>
void ForEachListLine(const std::string& list, Take take) {
  if (!Org::HasProjectDatabank(kProject, list)) return;
  std::string databank = Org::ProjectDatabankPath(kProject, list);
  std::optional<std::string> hostPath = platform::HostPath(Data::ResolveDatabankPath(databank));
  if (!hostPath) return;
  std::ifstream in(*hostPath, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('=') == std::string::npos) continue;
    if (int32_t number = EntryNumber(Data::KeyOfLine(line))) take(number, Data::ValueOfLine(line));
  }
}

// Sorted by number, with only the first of each number in the order they were read.
template <typename Item>
void KeepFirstOfEachNumber(std::vector<Item>& items) {
  auto byNumber = [](const Item& a, const Item& b) { return a.number < b.number; };
  auto sameNumber = [](const Item& a, const Item& b) { return a.number == b.number; };
  std::stable_sort(items.begin(), items.end(), byNumber);
  items.erase(std::unique(items.begin(), items.end(), sameNumber), items.end());
}

// The addresses of a list, the first of each number, held end to end in one block: a
// list of 100,000 costs its bytes and a few more per entry, not a node and a string each.
class ListAddresses {
 public:
  explicit ListAddresses(const std::string& list) {
    ForEachListLine(list, [&](int32_t number, const std::string& value) {
      items_.push_back({number, bytes_.size(), value.size()});
      bytes_ += value;
    });
    KeepFirstOfEachNumber(items_);
    while (static_cast<size_t>(count_) < items_.size() &&
           items_[static_cast<size_t>(count_)].number == count_ + 1)
      ++count_;
  }
  // The entries 1 to count() follow one another without a gap.
  int32_t count() const { return count_; }
  std::string Address(int32_t number) const {
    const Item& item = items_[static_cast<size_t>(number) - 1];
    return bytes_.substr(item.offset, item.length);
  }

 private:
  struct Item {
    int32_t number;
    size_t offset;
    size_t length;
  };
  std::string bytes_;
  std::vector<Item> items_;
  int32_t count_ = 0;
};

// The entry whose page a record of "Local copies" names: the record ends with the
// page's path, letter case aside, as the scan tests it; 0 when it names none.
int32_t RecordedPage(std::string record, const std::string& prefix) {
  record = Lower(std::move(record));
  if (!record.ends_with(".html")) return 0;
  record.resize(record.size() - 5);
  size_t digits = record.find_last_not_of("0123456789") + 1;
  if (!std::string_view(record).substr(0, digits).ends_with(prefix)) return 0;
  return NumberBetween(std::string_view(record).substr(digits), "", "");
}

// Which of the entries 1 to count "Local copies" records, by the first record of each
// number: only the page numbers are kept, not the records.
std::vector<bool> RecordedPages(int32_t count) {
  std::string pageOne = Lower(PagePath(1));
  const std::string prefix = pageOne.substr(0, pageOne.size() - std::string("1.html").size());
  struct Record {
    int32_t number;
    int32_t page;
  };
  std::vector<Record> records;
  ForEachListLine("Local copies", [&](int32_t number, const std::string& record) {
    records.push_back({number, RecordedPage(record, prefix)});
  });
  KeepFirstOfEachNumber(records);
  std::vector<bool> recorded(static_cast<size_t>(count) + 1);
  for (const Record& record : records) {
    if (record.page >= 1 && record.page <= count) recorded[static_cast<size_t>(record.page)] = true;
  }
  return recorded;
}

struct PageFile {
  int64_t size = 0;
  std::time_t written = 0;
};

// Size and time of the page file of each recorded entry, by its name "Web" + number +
// ".html" in any letter case; only recorded entries are looked at.
std::vector<std::optional<PageFile>> PageFiles(const std::vector<bool>& recorded) {
  std::vector<std::optional<PageFile>> files(recorded.size());
  std::optional<std::string> folder = platform::HostPath(platform::ProgramDirectoryText());
  DIR* directory = folder ? ::opendir(folder->c_str()) : nullptr;
  if (directory == nullptr) return files;
  while (const dirent* item = ::readdir(directory)) {
    auto number = static_cast<size_t>(NumberBetween(item->d_name, "web", ".html"));
    struct stat info {};
    if (number > 0 && number < recorded.size() && recorded[number] &&
        ::fstatat(::dirfd(directory), item->d_name, &info, 0) == 0) {
      files[number] = PageFile{info.st_size, info.st_mtime};
    }
  }
  ::closedir(directory);
  return files;
}

std::string TimeText(std::time_t time, const char* format) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, format, &local));
}

std::string StateText(const ListedEntry& entry) {
  switch (entry.state) {
    case ListedEntry::State::kStored:
      return "stored " + std::to_string(entry.size) + " bytes " +
             TimeText(entry.written, "%Y-%m-%d %H:%M:%S");
    case ListedEntry::State::kFailed:
      return "failed";
    case ListedEntry::State::kNotFetched:
      break;
  }
  return "not fetched yet";
}

const char* StateName(ListedEntry::State state) {
  switch (state) {
    case ListedEntry::State::kStored:
      return "stored";
    case ListedEntry::State::kFailed:
      return "failed";
    case ListedEntry::State::kNotFetched:
      break;
  }
  return "not fetched yet";
}

}  // namespace

void ForEachListedEntry(bool titles, const std::function<void(const ListedEntry&)>& take) {
  const ListAddresses addresses("URL list");
  const int32_t count = addresses.count();
  std::vector<std::optional<PageFile>> files = PageFiles(RecordedPages(count));
  std::unordered_map<int32_t, std::string> storedTitles =
      titles ? search::StoredTitles() : std::unordered_map<int32_t, std::string>();
  for (int32_t number = 1; number <= count; ++number) {
    ListedEntry entry;
    entry.number = number;
    entry.address = addresses.Address(number);
    if (const std::optional<PageFile>& file = files[static_cast<size_t>(number)]) {
      entry.state = file->size > 0 ? ListedEntry::State::kStored : ListedEntry::State::kFailed;
      entry.size = file->size;
      entry.written = file->written;
    }
    auto title = storedTitles.find(number);
    if (entry.state == ListedEntry::State::kStored && title != storedTitles.end())
      entry.title = title->second;
    take(entry);
  }
}

std::vector<ListedEntry> ReadListedEntries(bool titles) {
  std::vector<ListedEntry> entries;
  ForEachListedEntry(titles, [&](const ListedEntry& entry) { entries.push_back(entry); });
  return entries;
}

std::string ListLine(const ListedEntry& entry, bool titles) {
  std::string line = std::to_string(entry.number) + "\t" + Shown(entry.address) + "\t" + StateText(entry);
  if (titles && !entry.title.empty()) line += "\t" + Shown(entry.title);
  return line + "\n";
}

std::string ListText(const std::vector<ListedEntry>& entries, bool titles) {
  std::string text;
  for (const ListedEntry& entry : entries) text += ListLine(entry, titles);
  return text;
}

std::string JsonItem(const ListedEntry& entry) {
  std::string json = "{\"number\":" + std::to_string(entry.number) +
                     ",\"address\":" + JsonString(entry.address) + ",\"state\":\"" + StateName(entry.state) +
                     "\"";
  if (entry.state == ListedEntry::State::kStored) {
    json += ",\"size\":" + std::to_string(entry.size) + ",\"date\":\"" +
            TimeText(entry.written, "%Y-%m-%dT%H:%M:%S") + "\"";
  }
  if (!entry.title.empty()) json += ",\"title\":" + JsonString(entry.title);
  return json + "}";
}

std::string ListJson(const std::vector<ListedEntry>& entries) {
  std::string json = "[";
  for (const ListedEntry& entry : entries) json += (json.size() == 1 ? "\n" : ",\n") + JsonItem(entry);
  return json + "\n]\n";
}

// Each entry is written as it is read: the listing of a long list is never held whole.
int RunListCommand(bool json, std::ostream& out, bool terminal) {
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  Org::SetBaseDirectory();
  Org::RegisterProject(kProject);
  if (json) {
    const char* separator = "\n";
    out << "[";
    ForEachListedEntry(true, [&](const ListedEntry& entry) {
      out << separator << JsonItem(entry);
      separator = ",\n";
    });
    out << "\n]\n";
  } else {
    ForEachListedEntry(terminal, [&](const ListedEntry& entry) { out << ListLine(entry, terminal); });
  }
  out << std::flush;
  return 0;
}

}  // namespace Window
