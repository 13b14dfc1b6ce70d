#include "mainwindow/cli/list_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/cli/shown_text.h"
#include "mainwindow/indexer.h"
#include "mainwindow/search/title_lookup.h"
#include "platform/resolve.h"
#include "project/org.h"

namespace Window {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The number of a "File" + number key, as the list's serials are written; 0 for any
// other key.
int32_t EntryNumber(const std::string& key) {
  if (key.size() < 5 || Lower(key.substr(0, 4)) != "file" || key[4] == '0') return 0;
  int32_t number = 0;
  auto [end, error] = std::from_chars(key.data() + 4, key.data() + key.size(), number);
  return error == std::errc() && end == key.data() + key.size() ? number : 0;
}

// Number and value of each "File" + number line of a project list, the first of each.
// A list that does not exist yet is not created: listing changes nothing.
std::unordered_map<int32_t, std::string> ListEntries(const std::string& list) {
  std::unordered_map<int32_t, std::string> entries;
  if (!Org::HasProjectDatabank(kProject, list)) return entries;
  std::string databank = Org::ProjectDatabankPath(kProject, list);
  std::optional<std::string> hostPath = platform::HostPath(Data::ResolveDatabankPath(databank));
  if (!hostPath) return entries;
  std::ifstream in(*hostPath, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('=') == std::string::npos) continue;
    if (int32_t number = EntryNumber(Data::KeyOfLine(line))) entries.emplace(number, Data::ValueOfLine(line));
  }
  return entries;
}

// The entries whose page "Local copies" records: a record ends with the page's path,
// letter case aside, as the scan tests it.
std::unordered_map<int32_t, bool> RecordedPages(const std::unordered_map<int32_t, std::string>& records) {
  std::string pageOne = Lower(PagePath(1));
  const std::string prefix = pageOne.substr(0, pageOne.size() - std::string("1.html").size());
  std::unordered_map<int32_t, bool> recorded;
  for (const auto& [key, value] : records) {
    std::string record = Lower(value);
    if (!record.ends_with(".html")) continue;
    record.resize(record.size() - 5);
    size_t digits = record.find_last_not_of("0123456789") + 1;
    if (digits == record.size() || record[digits] == '0' || !record.substr(0, digits).ends_with(prefix))
      continue;
    if (int32_t number = EntryNumber("file" + record.substr(digits))) recorded[number] = true;
  }
  return recorded;
}

// Size and time of each page file of the program directory, by its name in lower case.
std::unordered_map<std::string, struct stat> PageFiles() {
  std::unordered_map<std::string, struct stat> files;
  std::optional<std::string> folder = platform::HostPath(platform::ProgramDirectoryText());
  std::error_code error;
  if (!folder) return files;
  for (const auto& item : std::filesystem::directory_iterator(*folder, error)) {
    std::string name = Lower(item.path().filename().string());
    struct stat info {};
    if (name.starts_with("web") && ::stat(item.path().c_str(), &info) == 0) files[name] = info;
  }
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

std::vector<ListedEntry> ReadListedEntries() {
  std::unordered_map<int32_t, std::string> addresses = ListEntries("URL list");
  std::unordered_map<int32_t, bool> recorded = RecordedPages(ListEntries("Local copies"));
  std::unordered_map<std::string, struct stat> files = PageFiles();
  std::unordered_map<int32_t, std::string> titles = search::StoredTitles();
  std::vector<ListedEntry> entries;
  for (int32_t number = 1; addresses.contains(number); ++number) {
    ListedEntry entry;
    entry.number = number;
    entry.address = addresses[number];
    auto file = files.find("web" + std::to_string(number) + ".html");
    if (recorded.contains(number) && file != files.end()) {
      entry.state = file->second.st_size > 0 ? ListedEntry::State::kStored : ListedEntry::State::kFailed;
      entry.size = file->second.st_size;
      entry.written = file->second.st_mtime;
    }
    auto title = titles.find(number);
    if (entry.state == ListedEntry::State::kStored && title != titles.end()) entry.title = title->second;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string ListText(const std::vector<ListedEntry>& entries, bool titles) {
  std::string text;
  for (const ListedEntry& entry : entries) {
    text += std::to_string(entry.number) + "\t" + Shown(entry.address) + "\t" + StateText(entry);
    if (titles && !entry.title.empty()) text += "\t" + Shown(entry.title);
    text += "\n";
  }
  return text;
}

std::string ListJson(const std::vector<ListedEntry>& entries) {
  std::string json = "[";
  for (const ListedEntry& entry : entries) {
    json += json.size() == 1 ? "\n" : ",\n";
    json += "{\"number\":" + std::to_string(entry.number) + ",\"address\":" + JsonString(entry.address) +
            ",\"state\":\"" + StateName(entry.state) + "\"";
    if (entry.state == ListedEntry::State::kStored) {
      json += ",\"size\":" + std::to_string(entry.size) + ",\"date\":\"" +
              TimeText(entry.written, "%Y-%m-%dT%H:%M:%S") + "\"";
    }
    if (!entry.title.empty()) json += ",\"title\":" + JsonString(entry.title);
    json += "}";
  }
  return json + "\n]\n";
}

int RunListCommand(bool json, std::ostream& out, bool terminal) {
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  Org::SetBaseDirectory();
  Org::RegisterProject(kProject);
  std::vector<ListedEntry> entries = ReadListedEntries();
  out << (json ? ListJson(entries) : ListText(entries, terminal)) << std::flush;
  return 0;
}

}  // namespace Window
