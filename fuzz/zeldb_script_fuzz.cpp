// zeldb batch lines from arbitrary bytes: words that a line yields come back unchanged
// when written out again in quotes, a refused line names its column, a script stops
// with status 2 and a message at a refused line, and words and numbers pass through
// a script unchanged.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tools/zeldb/arguments.h"
#include "tools/zeldb/dispatcher.h"
#include "tools/zeldb/line_parser.h"
#include "tools/zeldb/operation_table.h"
#include "tools/zeldb/script.h"

namespace {

using zeldb::ArgKind;
using zeldb::Args;
using zeldb::Result;

const zeldb::OperationTable& Table() {
  static const zeldb::OperationTable table({{
      .operations =
          {
              {"Echo", {{"TEXT", ArgKind::kText}}, [](const Args& a) -> Result { return a.Text(0); }},
              {"Number", {{"N", ArgKind::kNumber}}, [](const Args& a) -> Result { return a.Number(0); }},
              {"Flag", {{"F", ArgKind::kFlag}}, [](const Args& a) -> Result { return a.Flag(0); }},
              {"Pair",
               {{"KEY", ArgKind::kText}, {"VALUE", ArgKind::kText}},
               [](const Args& a) -> Result {
                 return Data::LineRecord{a.Text(0), a.Text(1)};
               }},
          },
      .switches = {{"fuzzSwitch", [](bool) {}}},
  }});
  return table;
}

std::string Quoted(std::string_view word) {
  std::string quoted = "\"";
  for (char c : word) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

int RunScript(const std::string& script, std::string& out, std::string& err) {
  std::istringstream in(script);
  std::ostringstream outStream;
  std::ostringstream errStream;
  int status = zeldb::RunScript(Table(), in, "fuzz", outStream, errStream);
  out = outStream.str();
  err = errStream.str();
  return status;
}

// The lines of a script as the runner takes them: split at LF, one CR at the end dropped.
std::vector<std::string> ScriptLines(std::string_view script) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(script)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Returns the line's words; checks what holds for any line.
std::vector<std::string> CheckLine(const std::string& line) {
  zeldb::ParsedLine parsed = zeldb::ParseLine(line);
  if (!parsed.ok()) {
    FUZZ_CHECK(parsed.words.empty());
    FUZZ_CHECK(parsed.problem.find(" at column ") != std::string::npos);
    return {};
  }
  std::string again;
  for (const std::string& word : parsed.words) again += (again.empty() ? "" : " ") + Quoted(word);
  zeldb::ParsedLine reparsed = zeldb::ParseLine(again);
  FUZZ_CHECK(reparsed.ok() && reparsed.words == parsed.words);
  if (parsed.words.empty()) {
    size_t first = line.find_first_not_of(" \t");
    FUZZ_CHECK(first == std::string::npos || line[first] == '#');
  }
  return parsed.words;
}

void CheckWordsPassThrough(const std::vector<std::string>& words) {
  std::string script;
  std::string expected;
  for (const std::string& word : words) {
    if (word.find('\n') != std::string::npos) continue;
    script += "Echo " + Quoted(word) + "\r\n";
    expected += word + "\n";
    if (auto number = zeldb::ParseNumber(word)) {
      script += "number " + std::to_string(*number) + "\n";
      expected += std::to_string(*number) + "\n";
    }
  }
  std::string out;
  std::string err;
  FUZZ_CHECK(RunScript(script, out, err) == 0);
  FUZZ_CHECK(out == expected && err.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> allWords;
  for (const std::string& line : ScriptLines(script)) {
    for (std::string& word : CheckLine(line)) allWords.push_back(std::move(word));
  }

  std::string out;
  std::string err;
  int status = RunScript(script, out, err);
  FUZZ_CHECK(status == 0 || status == zeldb::kUsageError);
  FUZZ_CHECK((status == 0) == err.empty());
  if (status != 0) FUZZ_CHECK(err.rfind("zeldb: fuzz line ", 0) == 0);

  CheckWordsPassThrough(allWords);
  return 0;
}
