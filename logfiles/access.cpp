// Module state, interface file access start-up and name resolution.
#include <string>

#include "databank/data.h"
#include "logfiles/file.h"
#include "logfiles/random.h"
#include "logfiles/state.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/temporary_directory.h"

namespace File {

namespace detail {

State& state() {
  static State instance;
  return instance;
}

}  // namespace detail

using detail::state;

const std::string& interfaceTempDir() { return state().interfaceTempDir; }
bool useLogOn() { return state().useLogOn; }

void ResetModuleState() {
  state() = detail::State{};
  detail::UnpinRandom();
}

void InitInterfaceFileAccess() {
  detail::State& s = state();
  // Until cleared, this keeps ResolveInterfacePath from starting access again while
  // interfaceTempDir is still empty, so a name resolved during start-up cannot recurse here.
  s.interfaceInitialising = true;
  s.interfaceTempDir = Data::Query("C:\\FileLoc", "Temporary path");
  if (s.interfaceTempDir.empty()) {
    s.interfaceTempDir = platform::FallbackTemporaryDirectory();
    Data::Set("C:\\FileLoc", "Temporary path", s.interfaceTempDir);
  }
  detail::UseLog("Innitialized interface file access with tempdir [" + s.interfaceTempDir + "]");
  detail::UseLog("   ");
  s.interfaceInitialising = false;
}

std::string ResolveInterfacePath(std::string name) {
  detail::State& s = state();
  // A repeated name gets its stored path even if the program directory has changed since;
  // resolving another name replaces it.
  if (name == s.interfaceMemoName) return s.interfaceMemoPath;
  if (s.interfaceTempDir.empty() && !s.interfaceInitialising) InitInterfaceFileAccess();
  std::string path = name;
  if (name.find(':') == std::string::npos) path = platform::JoinPath(platform::ProgramDirectoryText(), name);
  // A name with a ':' skipped the join above, so it can still start with a backslash: \odd:name
  // becomes C:\Temp\odd:name when the temporary directory is C:\Temp.
  if (!path.empty() && path.front() == '\\') path = s.interfaceTempDir + path;
  // Stored last, since start-up above may resolve other names and overwrite the memo.
  s.interfaceMemoName = name;
  s.interfaceMemoPath = path;
  return path;
}

}  // namespace File
