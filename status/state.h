// Module state of STATUS: one instance for the life of the program.
#pragma once

#include <string>

namespace STATUS::detail {

struct State {
  std::string statusPath;
  bool statusLogOn = false;
  bool noKembritCheck = false;
  bool localIdCacheOn = false;
  std::string localId;
};

State& state();

// statusPath, located first while it is empty, as every operation of the module
// needs it.
const std::string& LocatedStatusPath();

// Writes a STATUS log line when the STATUS log is on.
void StatusLog(const std::string& message);

}  // namespace STATUS::detail
