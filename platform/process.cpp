#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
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

}  // namespace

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

bool ProcessAlive(int64_t pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace platform
