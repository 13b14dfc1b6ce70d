// Module state, its switches and the STATUS log.
#include "status/state.h"

#include "logfiles/file.h"
#include "status/status.h"

namespace STATUS {

namespace detail {

State& state() {
  static State instance;
  return instance;
}

// IsInstalled and IsRunning come through here too, so LocateStatusDatabank must fill statusPath
// before it calls either, or the calls would recurse without end.
const std::string& LocatedStatusPath() {
  if (state().statusPath.empty()) LocateStatusDatabank();
  return state().statusPath;
}

void StatusLog(const std::string& message) {
  if (state().statusLogOn) File::WriteLog("STATUS.log", message);
}

}  // namespace detail

using detail::state;

void SetNoKembritCheck(bool on) { state().noKembritCheck = on; }
void SetLocalIdCacheOn(bool on) { state().localIdCacheOn = on; }

const std::string& statusPath() { return state().statusPath; }
bool statusLogOn() { return state().statusLogOn; }
const std::string& localId() { return state().localId; }

// Assigns into the one instance, so references handed out earlier stay valid and now read as
// empty.
void ResetModuleState() { state() = detail::State{}; }

}  // namespace STATUS
