// Project lists: serial lists named "File" in a project databank.
#include "databank/data.h"
#include "databank/reading.h"
#include "databank/unchanged_copy.h"
#include "platform/files.h"
#include "project/entry_suffix.h"
#include "project/list_file.h"
#include "project/org.h"
#include "project/resource_address.h"
#include "project/state.h"

namespace Org {

namespace {

const char kListName[] = "File";

// Whether the list holds the entry under a number from 1 to its length, as the
// removal of an entry by value finds it.
bool ListHolds(const std::string& file, const std::string& entry) {
  int32_t number = Data::SerialExists(file, kListName, entry);
  return number >= 1 && number < Data::NextSerial(file, kListName);
}

}  // namespace

void AddToProjectList(std::string project, std::string list, std::string entry) {
  std::string converted = detail::ResourceAddress(entry);
  if (converted.empty()) {
    if (Data::ioLogOn()) {
      Data::WriteIoLog("Project list [" + list + "] of [" + project + "]: entry [" + entry +
                       "] names no file, nothing stored");
    }
    return;
  }
  Data::AppendSerial(ProjectDatabankPath(project, list), kListName, converted);
}

void AddEntriesToProjectList(std::string project, std::string list, const std::vector<std::string>& entries) {
  std::vector<std::string> converted;
  converted.reserve(entries.size());
  for (const std::string& entry : entries) {
    std::string address = detail::ResourceAddress(entry);
    // Stores nothing, and logs why.
    if (address.empty()) {
      AddToProjectList(project, list, entry);
    } else {
      converted.push_back(std::move(address));
    }
  }
  Data::AppendSerials(ProjectDatabankPath(project, list), kListName, converted);
}

void RemoveFromProjectList(std::string project, std::string list, std::string entry) {
  std::string converted = detail::ResourceAddress(entry);
  if (converted.empty()) return;  // no list holds it
  std::string file = ProjectDatabankPath(project, list);
  // Removal by value takes the value as held: given another, it would move or drop
  // entries the list still needs.
  if (ListHolds(file, converted)) Data::RemoveSerialByValue(file, kListName, converted);
}

bool IsInProjectList(std::string project, std::string list, std::string path) {
  std::string file = ProjectDatabankPath(project, list);
  std::optional<platform::FileInfo> info;
  const int32_t lineCount = Data::detail::NumberOfLines(file, info);
  if (lineCount <= 0) return false;
  // A list read before and unchanged since is answered from this process's copy.
  Data::detail::FileMemo* copy = info ? Data::UnchangedCopy(*info) : nullptr;
  if (copy != nullptr) return detail::state().listIndexes[info->hostPath].Holds(*copy, lineCount, path);
  detail::EntrySuffix suffix(path);
  detail::ListFileReader reader(file, lineCount);
  std::string_view line;
  while (reader.Next(line)) {
    if (suffix.EndsEntry(line)) return true;
  }
  return false;
}

}  // namespace Org
