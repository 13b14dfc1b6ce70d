// Batch mode: many operations, one a line, in one process.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/zeldb/operation_table.h"

namespace zeldb {

// Runs the lines of in one after the other, so module state and caches live from
// line to line. Stops at the first line that is refused and reports it on err as
// "zeldb: SOURCE line N: problem". Returns the exit status: 0 or kUsageError.
int RunScript(const OperationTable& table, std::istream& in, std::string_view source, std::ostream& out,
              std::ostream& err);

// As above, with the lines that nextLine hands out until it returns false. A line is
// let go of once it is split into words, before its operation runs.
int RunScriptLines(const OperationTable& table, const std::function<bool(std::string&)>& nextLine,
                   std::string_view source, std::ostream& out, std::ostream& err);

}  // namespace zeldb
