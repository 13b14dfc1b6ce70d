// Runs one operation given as words: its name, then its arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/zeldb/operation_table.h"

namespace zeldb {

// Exit status for a call that zeldb refuses (unknown operation, wrong arguments).
inline constexpr int kUsageError = 2;
// Exit status when an operation ran but a write of it did not happen; the library
// records why (platform/write_failures.h), cleared by RunOperation before each one.
inline constexpr int kWriteFailed = 1;

// Runs the operation named by words[0] with the other words as its arguments and
// writes its result to out. Returns what kept the call from running (an unknown
// operation, a wrong number of arguments, an argument that does not convert), or
// empty text when it ran. The argument words are moved into the call, so that a long
// one is not held twice.
std::string RunOperation(const OperationTable& table, std::vector<std::string> words, std::ostream& out);

}  // namespace zeldb
