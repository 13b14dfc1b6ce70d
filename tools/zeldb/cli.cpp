/*
 * Chooses by the first argument word between the help text, a script from standard input, a script
 * from a file and a single operation, and turns the outcome into an exit status. The operations
 * themselves run through the table, by way of RunScript, RunScriptLines or RunOperation. A command
 * line that is refused gets its problem and the usage on err, while an unreadable script file or a
 * failed write gets a single message.
 */
#include "tools/zeldb/cli.h"

#include "platform/files.h"
#include "platform/write_failures.h"
#include "tools/zeldb/dispatcher.h"
#include "tools/zeldb/script.h"
#include "tools/zeldb/script_file_lines.h"

namespace zeldb {
namespace {

constexpr const char* kUsage =
    "usage: zeldb OPERATION [ARG...]   run one operation\n"
    "       zeldb -                    run operations from standard input, one a line\n"
    "       zeldb -f FILE              run operations from FILE, one a line\n"
    "       zeldb --help               list the operations\n";

constexpr const char* kSyntax =
    "\n"
    "Operation names ignore letter case. A script line is words split at blanks; a word\n"
    "in double quotes may hold blanks, and \"\" inside it stands for one double quote;\n"
    "backslashes are ordinary characters. Empty lines and lines starting with # are\n"
    "skipped. A :flag argument is 1/0, True/False or on/off; a :number is decimal.\n"
    "Results: texts as they are, numbers in decimal, flags as True/False, a line record\n"
    "as two lines (key, then value); an operation without a result prints nothing.\n";

// Returns the status as well as printing, so a caller can refuse in one return statement.
int Refuse(std::ostream& err, const std::string& problem) {
  err << "zeldb: " << problem << "\n" << kUsage;
  return kUsageError;
}

int RunScriptFile(const OperationTable& table, const std::string& path, std::ostream& out,
                  std::ostream& err) {
  // A protocol file of zeldb's own: it must not take a channel from the operations.
  platform::File file = platform::File::OpenHost(path, platform::OpenMode::kRead, false);
  ScriptFileLines lines(file);
  // A file that did not open skips the run with status 0 and so reaches the shared message below.
  const int status =
      file.ok() ? RunScriptLines(
                      table, [&lines](std::string& line) { return lines.Next(line); }, path, out, err)
                : 0;
  // A failure of the script itself comes first. A read error can look like the end of the lines,
  // so failed() is asked even after status 0; operations read before it have already run.
  if (status != 0) return status;
  if (!file.ok() || lines.failed()) {
    err << "zeldb: cannot read " << path << "\n";
    return kUsageError;
  }
  return 0;
}

int RunOneOperation(const OperationTable& table, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  const std::string problem = RunOperation(table, args, out);
  if (!problem.empty()) return Refuse(err, problem);
  // RunOperation clears the failure record before it runs the operation, so a failure found here
  // comes from this one.
  if (auto failure = platform::WriteFailure()) {
    err << "zeldb: " << *failure << "\n";
    return kWriteFailed;
  }
  return 0;
}

}  // namespace

std::string HelpText(const OperationTable& table) {
  std::string text = std::string(kUsage) + kSyntax + "\nOperations:\n";
  for (const Operation& operation : table.operations()) {
    text += "  " + UsageOf(operation) + "\n";
  }
  text += "\nSwitches (Switch NAME on|off):";
  for (const Switch& row : table.switches()) text += " " + std::string(row.name);
  return text + "\n";
}

int RunCommandLine(const OperationTable& table, const std::vector<std::string>& args, std::istream& in,
                   std::ostream& out, std::ostream& err) {
  if (args.empty()) return Refuse(err, "no operation given");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    if (args.size() > 1) return Refuse(err, first + " takes no arguments");
    out << HelpText(table);
    return 0;
  }
  if (first == "-") {
    if (args.size() > 1) return Refuse(err, "- takes no arguments");
    return RunScript(table, in, "standard input", out, err);
  }
  if (first == "-f") {
    if (args.size() != 2) return Refuse(err, "-f takes exactly one FILE");
    return RunScriptFile(table, args[1], out, err);
  }
  // A lone "-" was dealt with above. Only the first word is tested, so arguments after an
  // operation name may start with "-".
  if (first.size() > 1 && first[0] == '-') return Refuse(err, "unknown option " + first);
  return RunOneOperation(table, args, out, err);
}

}  // namespace zeldb
