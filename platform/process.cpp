#include "platform/process.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/winpath.h"

namespace platform {

namespace {

bool EndsWithExe(std::string_view path) {
  return path.size() > 4 && EqualsIgnoringCase(path.substr(path.size() - 4), ".EXE");
}

// The host's environment with the window mode set, replacing any inherited value.
std::vector<std::string> ChildEnvironment(int windowMode) {
  const std::string prefix = std::string(kWindowModeVariable) + "=";
  std::vector<std::string> entries;
  for (std::string& entry : host().Environment()) {
    if (entry.rfind(prefix, 0) != 0) entries.push_back(std::move(entry));
  }
  entries.push_back(prefix + std::to_string(windowMode));
  return entries;
}

// Nobody waits for a started program, so a thread of its own collects its exit
// status; otherwise every start would leave a zombie behind for the life of the
// caller.
void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

ProcessListing& installedListing() {
  static ProcessListing listing;
  return listing;
}

// The files a process may be running a program from: its executable (without the
// mark of a file replaced since it started), and the first two words it was started
// with, which name the program when its executable is hidden from us (another user's)
// or is the interpreter of a script.
void AddProcessPrograms(const std::filesystem::path& process, std::vector<std::string>& programs) {
  std::error_code error;
  std::string executable = std::filesystem::read_symlink(process / "exe", error).string();
  const std::string deleted = " (deleted)";
  if (executable.ends_with(deleted)) executable.resize(executable.size() - deleted.size());
  if (!executable.empty()) programs.push_back(executable);
  std::ifstream commandLine(process / "cmdline", std::ios::binary);
  std::string word;
  for (int i = 0; i < 2 && std::getline(commandLine, word, '\0'); ++i) {
    if (!word.empty() && word[0] == '/') programs.push_back(word);
  }
}

std::optional<std::vector<std::string>> ProcessesOfProc() {
  std::error_code error;
  std::filesystem::directory_iterator entries("/proc", error);
  if (error) return std::nullopt;
  std::vector<std::string> programs;
  // Stepping with an error code: processes come and go while the folder is read.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos)
      AddProcessPrograms(entries->path(), programs);
  }
  if (error) return std::nullopt;
  return programs;
}

std::string CanonicalOrAsIs(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return hostPath;
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(hostPath, error);
  return error ? hostPath : canonical.string();
}

}  // namespace

std::optional<std::vector<std::string>> RunningPrograms() {
  if (installedListing()) return installedListing()();
  return ProcessesOfProc();
}

void InstallProcessListing(ProcessListing listing) { installedListing() = std::move(listing); }

std::optional<bool> ProgramRuns(std::string_view winPath) {
  std::optional<std::string> program = ProgramHostPath(winPath);
  if (!program) return std::nullopt;
  std::optional<std::vector<std::string>> running = RunningPrograms();
  if (!running) return std::nullopt;
  const std::string wanted = CanonicalOrAsIs(*program);
  for (const std::string& candidate : *running) {
    if (CanonicalOrAsIs(candidate) == wanted) return true;
  }
  return false;
}

std::optional<std::string> ProgramHostPath(std::string_view winPath) {
  if (auto file = StatFile(winPath)) return file->hostPath;
  if (!EndsWithExe(winPath)) return std::nullopt;
  if (auto bare = StatFile(winPath.substr(0, winPath.size() - 4))) return bare->hostPath;
  return std::nullopt;
}

bool StartProgram(std::string_view winPath, int windowMode) {
  std::optional<std::string> program = ProgramHostPath(winPath);
  if (!program) return false;
  std::vector<std::string> environment = ChildEnvironment(windowMode);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {program->data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, program->c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
  ReapWhenDone(pid);
  return true;
}

namespace {

// Whether the process has ended and waits only to be reaped (a zombie): it holds no
// file and writes nothing more, yet kill() finds it until its parent reaps it, which a
// parent that went first leaves to a reaper that may be slow. False when unknown.
bool AwaitsReaping(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // The state follows the command name, which is in parentheses and may hold any byte.
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 >= text.size()) return false;
  const char state = text[nameEnd + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

bool ProcessAlive(int64_t pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  return !AwaitsReaping(static_cast<pid_t>(pid));
}

int64_t EnsureOpenFiles(int64_t count) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t wanted = static_cast<rlim_t>(std::max<int64_t>(count, 0));
  if (limit.rlim_cur < wanted && limit.rlim_cur != RLIM_INFINITY) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? INT64_MAX : static_cast<int64_t>(limit.rlim_cur);
}

int ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

}  // namespace platform
