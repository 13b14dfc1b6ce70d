// Module state of Org: one instance for the life of the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "project/org.h"

namespace Org::detail {

struct State {
  std::string baseDirectory;
  std::array<std::string, kListBufferLast + 1> listBuffer;
  int16_t listHighest = 0;
};

State& state();

}  // namespace Org::detail
