#include "platform/resolve.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/drives.h"
#include "platform/folder_names.h"
#include "platform/host.h"
#include "platform/stat_reuse.h"

namespace platform {

namespace {

std::optional<WinPath> programDirectory;

// Installed where its user cannot write (a system prefix), a program keeps its pages
// and databanks in a folder of the user's own drive C:, shared by the suite's tools.
constexpr char kPerUserProgramDirectory[] = "C:\\Tarnwick";
// Set when this process made the per-user folder: its first use, the one to tell.
std::optional<std::string> perUserNotice;

// Text resolution is pure while the drive map and program directory stay put, so
// recent results are kept; a path is looked up on disk every time all the same.
struct Parsed {
  WinPath path;
  std::string literal;  // components as written
};
constexpr size_t kParsedMemoLimit = 256;
std::mutex parsedMutex;
std::unordered_map<std::string, Parsed> parsedMemo;

std::optional<Parsed> Parse(std::string_view winPath) {
  std::lock_guard<std::mutex> lock(parsedMutex);
  auto it = parsedMemo.find(std::string(winPath));
  if (it != parsedMemo.end()) return it->second;
  auto path = ParseWindowsPath(winPath, ProgramDirectory());
  if (!path) return std::nullopt;
  auto literal = LiteralHostPath(*path);
  if (!literal) return std::nullopt;
  if (parsedMemo.size() >= kParsedMemoLimit) parsedMemo.clear();
  return parsedMemo.emplace(std::string(winPath), Parsed{*path, *literal}).first->second;
}

bool PathExists(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0;
}

int StatEntry(const std::string& hostPath, struct stat& found, bool followLinks) {
  return followLinks ? ::stat(hostPath.c_str(), &found) : ::lstat(hostPath.c_str(), &found);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A file missing as written whose folder is there as written, as a new page file's is:
// only its own name needs the case-blind look, so the folders above are not walked again.
// nullopt when the folder is not there as written.
std::optional<std::string> InLiteralFolder(const std::string& literal, struct stat& found, bool& exists,
                                           bool followLinks) {
  const size_t slash = literal.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string folder = literal.substr(0, slash);
  struct stat folderStat {};
  if (!RecentFolderStat(folder, folderStat) || !S_ISDIR(folderStat.st_mode)) return std::nullopt;
  const auto stored = detail::FindInFolder(folder, folderStat, literal.substr(slash + 1));
  if (!stored) return literal;
  std::string path = Join(folder, *stored);
  exists = StatEntry(path, found, followLinks) == 0;
  return path;
}

std::optional<std::string> Resolve(std::string_view winPath, struct stat& found, bool& exists,
                                   bool followLinks) {
  auto parsed = Parse(winPath);
  if (!parsed) return std::nullopt;
  exists = StatEntry(parsed->literal, found, followLinks) == 0;
  if (exists) return parsed->literal;
  if (auto inFolder = InLiteralFolder(parsed->literal, found, exists, followLinks)) return inFolder;
  std::string current = *DriveRoot(parsed->path.drive);
  const std::vector<std::string>& parts = parsed->path.parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string asWritten = Join(current, parts[i]);
    if (PathExists(asWritten)) {
      current = asWritten;
      continue;
    }
    struct stat folder {};
    auto stored = ::stat(current.c_str(), &folder) == 0 ? detail::FindInFolder(current, folder, parts[i])
                                                        : std::nullopt;
    if (!stored) {
      // Not there: the rest keeps the case it was given, as a new file does.
      for (size_t j = i; j < parts.size(); ++j) current = Join(current, parts[j]);
      return current;
    }
    current = Join(current, *stored);
  }
  exists = StatEntry(current, found, followLinks) == 0;
  return current;
}

std::string AbsoluteHostPath(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return absolute.lexically_normal().string();
}

bool IsWritableFolder(const std::string& hostFolder) { return ::access(hostFolder.c_str(), W_OK) == 0; }

std::optional<WinPath> PerUserProgramDirectory(const std::string& unwritable) {
  std::optional<WinPath> folder = ParseWindowsPath(kPerUserProgramDirectory, WinPath{'C', {}});
  std::optional<std::string> hostFolder = folder ? LiteralHostPath(*folder) : std::nullopt;
  if (!hostFolder) return std::nullopt;
  std::error_code error;
  bool created = std::filesystem::create_directories(*hostFolder, error);
  if (error) return std::nullopt;
  if (created) {
    perUserNotice = "the program's folder " + unwritable + " is not writable; pages and databanks go to " +
                    kPerUserProgramDirectory + " (" + *hostFolder +
                    "); set ZEL_PROGRAM_DIR to a folder of your choice";
  }
  return folder;
}

WinPath FindProgramDirectory() {
  WinPath fallback{'C', {}};
  std::string configured = host().Var("ZEL_PROGRAM_DIR").value_or("");
  if (!configured.empty()) {
    if (HasDrive(configured)) {
      if (auto parsed = ParseWindowsPath(configured, fallback)) return *parsed;
    } else if (auto parsed =
                   ParseWindowsPath(WindowsFormOfHostPath(AbsoluteHostPath(configured)), fallback)) {
      return *parsed;
    }
  }
  std::string exe = host().ExecutablePath();
  std::string folder = std::filesystem::path(exe).parent_path().string();
  if (!IsWritableFolder(folder)) {
    if (auto perUser = PerUserProgramDirectory(folder)) return *perUser;
  }
  if (auto parsed = ParseWindowsPath(WindowsFormOfHostPath(folder), fallback)) return *parsed;
  return fallback;
}

}  // namespace

const WinPath& ProgramDirectory() {
  if (!programDirectory) programDirectory = FindProgramDirectory();
  return *programDirectory;
}

std::string ProgramDirectoryText() { return ProgramDirectory().Text(); }

std::optional<std::string> ProgramDirectoryNotice() {
  ProgramDirectory();
  return std::exchange(perUserNotice, std::nullopt);
}

std::string ExecutableName() { return std::filesystem::path(host().ExecutablePath()).stem().string(); }

std::string EnvironmentPath(const std::string& name) {
  std::string value = host().Var(name).value_or("");
  if (!value.empty() && value[0] == '/') return WindowsFormOfHostPath(value);
  return value;
}

std::optional<WinPath> Normalise(std::string_view winPath) {
  auto parsed = Parse(winPath);
  if (!parsed) return ParseWindowsPath(winPath, ProgramDirectory());
  return parsed->path;
}

std::optional<std::string> HostPath(std::string_view winPath) {
  struct stat st {};
  bool exists = false;
  return HostPath(winPath, st, exists);
}

std::optional<std::string> HostPath(std::string_view winPath, struct stat& found, bool& exists) {
  return Resolve(winPath, found, exists, /*followLinks=*/true);
}

std::optional<std::string> HostPathNoFollow(std::string_view winPath, struct stat& found, bool& exists) {
  return Resolve(winPath, found, exists, /*followLinks=*/false);
}

void ResetResolution() {
  {
    std::lock_guard<std::mutex> lock(parsedMutex);
    parsedMemo.clear();
  }
  programDirectory.reset();
  perUserNotice.reset();
  ResetDriveMap();
  detail::ForgetFolderListings();
}

}  // namespace platform
