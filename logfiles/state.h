// Module state of File: one instance for the life of the program.
#pragma once

#include <string>

namespace File::detail {

struct State {
  std::string interfaceTempDir;
  bool useLogOn = false;
  bool interfaceInitialising = false;
  std::string interfaceMemoName;
  std::string interfaceMemoPath;
};

State& state();

// Writes a use log line when the use log is on.
void UseLog(const std::string& text);

}  // namespace File::detail
