// zeldb's command line: one operation, or a script from standard input or a file.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/zeldb/operation_table.h"

namespace zeldb {

// args are the words after the program name. Returns the exit status: 0, or
// kUsageError after a message on err.
int RunCommandLine(const OperationTable& table, const std::vector<std::string>& args, std::istream& in,
                   std::ostream& out, std::ostream& err);

// The text of "zeldb --help": usage, line syntax, every operation and switch.
std::string HelpText(const OperationTable& table);

}  // namespace zeldb
