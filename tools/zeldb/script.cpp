/*
 * Runs a script line by line: each line is fetched, freed of its carriage return, split into words
 * and handed to the dispatcher. A problem travels back as text, where empty means success, and the
 * first one ends the run with a message naming the source and line. RunScript only wraps a stream
 * as the line supplier for RunScriptLines.
 */
#include "tools/zeldb/script.h"

#include <utility>

#include "platform/write_failures.h"
#include "tools/zeldb/dispatcher.h"
#include "tools/zeldb/line_parser.h"

namespace zeldb {
namespace {

// Scripts written on Windows end their lines with CR LF.
void DropCarriageReturn(std::string& line) {
  // Drops a single CR at the very end; one inside the line stays.
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::string ProblemOfLine(const OperationTable& table, std::string& line, std::ostream& out) {
  ParsedLine parsed = ParseLine(std::move(line));
  // Swapping with a new string gives the memory back, which clear() need not do, so a long line is
  // not held twice while its operation runs.
  std::string().swap(line);  // whatever the words left of it
  if (!parsed.ok()) return parsed.problem;
  // A blank line or a comment has no words and counts as done.
  if (parsed.words.empty()) return {};
  return RunOperation(table, std::move(parsed.words), out);
}

}  // namespace

int RunScriptLines(const OperationTable& table, const std::function<bool(std::string&)>& nextLine,
                   std::string_view source, std::ostream& out, std::ostream& err) {
  std::string line;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; nextLine(line); ++number) {
    DropCarriageReturn(line);
    const std::string problem = ProblemOfLine(table, line, out);
    if (!problem.empty()) {
      err << "zeldb: " << source << " line " << number << ": " << problem << "\n";
      return kUsageError;
    }
    // Asked after each accepted line, so a script stops at the line whose output or files could
    // not be written instead of running on.
    if (auto failure = platform::WriteFailure()) {
      err << "zeldb: " << source << " line " << number << ": " << *failure << "\n";
      return kWriteFailed;
    }
  }
  return 0;
}

int RunScript(const OperationTable& table, std::istream& in, std::string_view source, std::ostream& out,
              std::ostream& err) {
  return RunScriptLines(
      table, [&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, source, out,
      err);
}

}  // namespace zeldb
