/*
 * Forks a helper process that runs and times programs on request, with one pipe for requests and
 * one for replies. Run writes a ChildRun and blocks until its figures come back, so calls on one
 * Launcher must not overlap. The read functions mirror the write functions field by field, and a
 * change to one side needs the same change on the other. Closing the request pipe is the stop
 * signal: the helper's next read meets end of file and its loop ends.
 */
#include "bench/launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace bench_support {

namespace {

// A pipe may take fewer bytes than offered, so the loop carries on from where the last write
// stopped; a signal's interruption is retried.
bool WriteBytes(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadBytes(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means that the other side closed the pipe, which counts as failure even when part of
    // the data has arrived.
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteText(int fd, const std::string& text) {
  const uint64_t size = text.size();
  return WriteBytes(fd, &size, sizeof size) && WriteBytes(fd, text.data(), text.size());
}

bool ReadText(int fd, std::string& text) {
  uint64_t size = 0;
  if (!ReadBytes(fd, &size, sizeof size)) return false;
  text.resize(size);
  return ReadBytes(fd, text.data(), size);
}

// The count goes first, then each text behind its own length: {"ab", "c"} takes 8 + (8 + 2) + (8 +
// 1) = 27 bytes.
bool WriteTexts(int fd, const std::vector<std::string>& texts) {
  const uint64_t count = texts.size();
  if (!WriteBytes(fd, &count, sizeof count)) return false;
  for (const std::string& text : texts) {
    if (!WriteText(fd, text)) return false;
  }
  return true;
}

bool ReadTexts(int fd, std::vector<std::string>& texts) {
  uint64_t count = 0;
  if (!ReadBytes(fd, &count, sizeof count)) return false;
  texts.resize(count);
  for (std::string& text : texts) {
    if (!ReadText(fd, text)) return false;
  }
  return true;
}

bool WriteRun(int fd, const ChildRun& run) {
  return WriteTexts(fd, run.argv) && WriteTexts(fd, run.env) && WriteText(fd, run.outputPath) &&
         WriteBytes(fd, &run.timeLimitSeconds, sizeof run.timeLimitSeconds);
}

bool ReadRun(int fd, ChildRun& run) {
  return ReadTexts(fd, run.argv) && ReadTexts(fd, run.env) && ReadText(fd, run.outputPath) &&
         ReadBytes(fd, &run.timeLimitSeconds, sizeof run.timeLimitSeconds);
}

// The launcher's life: one run per request until the benchmark closes the pipe.
[[noreturn]] void ServeRuns(int requests, int replies) {
  ChildRun run;
  while (ReadRun(requests, run)) {
    const ChildFigures figures = RunTimed(run);
    // Figures cross between two copies of one program: the bytes are the struct.
    if (!WriteBytes(replies, &figures, sizeof figures)) break;
  }
  ::_exit(0);
}

}  // namespace

Launcher::~Launcher() {
  if (pid_ < 0) return;
  ::close(requests_);
  ::close(replies_);
  // The pipes must be closed before this wait: the helper leaves its loop on end of file, so
  // waiting first would block both processes.
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool Launcher::Start() {
  int toLauncher[2];
  int fromLauncher[2];
  // O_CLOEXEC keeps these pipe ends out of the programs that are later started with exec.
  if (::pipe2(toLauncher, O_CLOEXEC) != 0) return false;
  if (::pipe2(fromLauncher, O_CLOEXEC) != 0) {
    ::close(toLauncher[0]);
    ::close(toLauncher[1]);
    return false;
  }
  const pid_t pid = ::fork();
  // The helper drops its copies of the benchmark's ends; holding the write end of its own request
  // pipe, it would never see end of file. ServeRuns does not return, so the code below runs in the
  // parent only.
  if (pid == 0) {
    ::close(toLauncher[1]);
    ::close(fromLauncher[0]);
    ServeRuns(toLauncher[0], fromLauncher[1]);
  }
  ::close(toLauncher[0]);
  ::close(fromLauncher[1]);
  if (pid < 0) {
    ::close(toLauncher[1]);
    ::close(fromLauncher[0]);
    return false;
  }
  pid_ = pid;
  requests_ = toLauncher[1];
  replies_ = fromLauncher[0];
  return true;
}

ChildFigures Launcher::Run(const ChildRun& run) {
  // A broken reply may have filled part of figures, so the failure path returns a fresh value
  // instead.
  ChildFigures figures;
  if (pid_ < 0 || !WriteRun(requests_, run) || !ReadBytes(replies_, &figures, sizeof figures))
    return ChildFigures{};
  return figures;
}

}  // namespace bench_support
