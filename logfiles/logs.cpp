// Named logs: one time-stamped line per event, appended and never rewritten.
#include <string>

#include "logfiles/file.h"
#include "logfiles/state.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/timetext.h"

namespace File {

namespace {

const char kUseLog[] = "DVQ_use.log";

}  // namespace

namespace detail {

void UseLog(const std::string& text) {
  if (state().useLogOn) WriteLog(kUseLog, text);
}

}  // namespace detail

void WriteLog(std::string logName, std::string message) {
  std::string path = logName;
  if (path.find(':') == std::string::npos) path = platform::JoinPath(platform::ProgramDirectoryText(), path);
  // Any "." counts, one in a folder name included.
  if (path.find('.') == std::string::npos) path += ".log";
  AppendLogLine(path, platform::LogLineText(platform::host().Now(), message));
}

void AppendLogLine(std::string path, std::string line) {
  platform::AppendToFile(ResolveInterfacePath(path), line + "\r\n");
}

void ClearUseLog(bool keepBackup) {
  platform::StartFreshLog(platform::JoinPath(platform::ProgramDirectoryText(), kUseLog), keepBackup);
  detail::state().useLogOn = true;
}

}  // namespace File
