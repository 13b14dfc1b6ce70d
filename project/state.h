// Module state of Org: one instance for the life of the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "project/databank_paths.h"
#include "project/list_index.h"
#include "project/org.h"

namespace Org::detail {

struct State {
  std::string baseDirectory;
  std::array<std::string, kListBufferLast + 1> listBuffer;
  int16_t listHighest = 0;
  std::unordered_map<std::string, ListIndex> listIndexes;  // by the list file's host path
  DatabankPaths databankPaths;
};

State& state();

}  // namespace Org::detail
