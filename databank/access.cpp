// Module state, access start-up, name resolution and the IO log.
#include <string>

#include "databank/data.h"
#include "databank/state.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/temporary_directory.h"
#include "platform/timetext.h"

namespace Data {

namespace detail {

// Built on first use, so it is ready even for code that runs during static initialisation.
State& state() {
  static State instance;
  return instance;
}

// The switch is checked here; WriteIoLog itself writes whether logging is on or off.
void IoLog(std::string text) {
  if (state().ioLogOn) WriteIoLog(std::move(text));
}

}  // namespace detail

using detail::state;

namespace {

const char kLocator[] = "C:\\FileLoc";
const char kTemporaryPath[] = "Temporary path";
const char kIoLog[] = "Database_IO.log";

std::string InProgramDirectory(const std::string& name) {
  return platform::JoinPath(platform::ProgramDirectoryText(), name);
}

}  // namespace

void SetNoCache(bool on) { state().noCache = on; }
void SetNoCacheFill(bool on) { state().noCacheFill = on; }
bool noCache() { return state().noCache; }
const std::string& tempDir() { return state().tempDir; }
const std::string& runPath() { return state().runPath; }
bool ioLogOn() { return state().ioLogOn; }

// Replaces the whole state, so the directories, the caches, the path memo and the log switch all
// go back to their defaults.
void ResetModuleState() { state() = detail::State{}; }

void InitDatabankAccess() {
  detail::State& s = state();
  // While this is set, ResolveDatabankPath does not start access again, although tempDir is still
  // empty.
  s.initialising = true;
  s.tempDir = Query(kLocator, kTemporaryPath);
  // A missing entry and an empty value are treated alike: the fallback is stored in the locator,
  // where the next start finds it.
  bool writeBack = s.tempDir.empty();
  if (writeBack) {
    s.tempDir = platform::FallbackTemporaryDirectory();
    Set(kLocator, kTemporaryPath, s.tempDir);
  }
  s.runPath = platform::ProgramDirectoryText();
  if (s.ioLogOn) {
    WriteIoLog("Innitialized databank access with tempdir [" + s.tempDir + "], runpath [" + s.runPath + "]");
    WriteIoLog("   ");
  }
  s.initialising = false;
}

std::string ResolveDatabankPath(std::string name) {
  detail::State& s = state();
  // The memo holds just the last name and its path, keyed by the name as given.
  if (!s.noCache && name == s.memoName) return s.memoPath;
  if (s.tempDir.empty() && !s.initialising) InitDatabankAccess();
  std::string path = name;
  // A colon anywhere marks a name as complete, which is why the locator can be read before runPath
  // is set.
  if (!s.runPath.empty() && name.find(':') == std::string::npos) path = platform::JoinPath(s.runPath, name);
  if (!path.empty() && path.front() == '\\') path = s.tempDir + path;
  // A path ending in a backslash names a directory, not a databank, and gives an empty result.
  if (!path.empty() && path.back() == '\\') path.clear();
  if (!s.noCache) {
    s.memoName = name;
    s.memoPath = path;
  }
  return path;
}

void WriteIoLog(std::string text) {
  platform::AppendToFile(InProgramDirectory(kIoLog), platform::LogLine(platform::host().Now(), text));
}

// Also switches logging on, so later IoLog calls start to write.
void ClearIoLog(bool keepBackup) {
  platform::StartFreshLog(InProgramDirectory(kIoLog), keepBackup);
  state().ioLogOn = true;
}

}  // namespace Data
