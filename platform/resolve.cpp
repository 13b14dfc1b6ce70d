#include "platform/resolve.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/drives.h"
#include "platform/host.h"

namespace platform {

namespace {

std::optional<WinPath> programDirectory;

bool PathExists(const std::string& hostPath) {
  struct stat st {};
  return ::lstat(hostPath.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry of folder whose name equals name without regard to case; the smallest
// such name when there are several, so the choice does not depend on folder order.
std::optional<std::string> FindCaseBlind(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (EqualsIgnoringCase(candidate, name) && (!found || candidate < *found)) found = candidate;
  }
  ::closedir(dir);
  return found;
}

std::string AbsoluteHostPath(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return absolute.lexically_normal().string();
}

WinPath FindProgramDirectory() {
  WinPath fallback{'C', {}};
  std::string configured = host().Var("ZEL_PROGRAM_DIR").value_or("");
  if (!configured.empty()) {
    if (HasDrive(configured)) {
      if (auto parsed = ParseWindowsPath(configured, fallback)) return *parsed;
    } else if (auto parsed = ParseWindowsPath(WindowsFormOfHostPath(AbsoluteHostPath(configured)),
                                              fallback)) {
      return *parsed;
    }
  }
  std::string exe = host().ExecutablePath();
  std::string folder = std::filesystem::path(exe).parent_path().string();
  if (auto parsed = ParseWindowsPath(WindowsFormOfHostPath(folder), fallback)) return *parsed;
  return fallback;
}

}  // namespace

const WinPath& ProgramDirectory() {
  if (!programDirectory) programDirectory = FindProgramDirectory();
  return *programDirectory;
}

std::string ProgramDirectoryText() { return ProgramDirectory().Text(); }

std::string ExecutableName() {
  return std::filesystem::path(host().ExecutablePath()).stem().string();
}

std::string EnvironmentPath(const std::string& name) {
  std::string value = host().Var(name).value_or("");
  if (!value.empty() && value[0] == '/') return WindowsFormOfHostPath(value);
  return value;
}

std::optional<WinPath> Normalise(std::string_view winPath) {
  return ParseWindowsPath(winPath, ProgramDirectory());
}

std::optional<std::string> HostPath(std::string_view winPath) {
  auto parsed = Normalise(winPath);
  if (!parsed) return std::nullopt;
  auto literal = LiteralHostPath(*parsed);
  if (!literal) return std::nullopt;
  if (PathExists(*literal)) return literal;
  std::string current = *DriveRoot(parsed->drive);
  for (size_t i = 0; i < parsed->parts.size(); ++i) {
    const std::string& part = parsed->parts[i];
    std::string asWritten = Join(current, part);
    if (PathExists(asWritten)) {
      current = asWritten;
      continue;
    }
    auto stored = FindCaseBlind(current, part);
    if (!stored) {
      // Not there: the rest keeps the case it was given, as a new file does.
      for (size_t j = i; j < parsed->parts.size(); ++j) current = Join(current, parsed->parts[j]);
      return current;
    }
    current = Join(current, *stored);
  }
  return current;
}

void ResetResolution() {
  programDirectory.reset();
  ResetDriveMap();
}

}  // namespace platform
