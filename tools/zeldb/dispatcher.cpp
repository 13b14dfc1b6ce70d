#include "tools/zeldb/dispatcher.h"

#include <optional>

#include "platform/write_failures.h"
#include "tools/zeldb/arguments.h"
#include "tools/zeldb/result_text.h"

namespace zeldb {
namespace {

// The word as a message shows it: control characters as \xHH, so a binary script or
// a hostile argument cannot steer the terminal, and a long word cut short.
std::string Quoted(std::string_view word) {
  constexpr size_t kShown = 60;
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : word.substr(0, kShown)) {
    if (c < 0x20 || c == 0x7F) {
      shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return "\"" + shown + (word.size() > kShown ? "\"..." : "\"");
}

std::string SwitchNames(const OperationTable& table) {
  std::string names;
  for (const Switch& row : table.switches()) {
    names += names.empty() ? "" : ", ";
    names += row.name;
  }
  return names;
}

// Whether word holds any of the characters of set. One library scan per character
// of the set, not one per character of the word.
bool HoldsAnyOf(std::string_view word, std::string_view set) {
  for (char c : set) {
    if (word.find(c) != std::string_view::npos) return true;
  }
  return false;
}

// The value of one argument word, taken over, or nullopt with problem set.
std::optional<ArgValue> Convert(const OperationTable& table, const Param& param, std::string& word,
                                std::string& problem) {
  switch (param.kind) {
    case ArgKind::kText:
      return std::move(word);
    case ArgKind::kLine:
      if (!HoldsAnyOf(word, "\r\n")) return std::move(word);
      problem = "must not hold a line break";
      break;
    case ArgKind::kKey:
      if (!HoldsAnyOf(word, "\r\n=")) return std::move(word);
      problem = "must not hold a line break or \"=\"";
      break;
    case ArgKind::kNumber:
      if (auto number = ParseNumber(word)) return *number;
      problem = "must be a decimal number";
      break;
    case ArgKind::kFlag:
      if (auto flag = ParseFlag(word)) return *flag;
      problem = "must be 1/0, True/False or on/off";
      break;
    case ArgKind::kSwitchName:
      if (const Switch* row = table.FindSwitch(word)) return row;
      problem = "must name a switch (" + SwitchNames(table) + ")";
      break;
  }
  problem = std::string(param.name) + " " + problem + ", not " + Quoted(word);
  return std::nullopt;
}

}  // namespace

std::string RunOperation(const OperationTable& table, std::vector<std::string> words, std::ostream& out) {
  if (words.empty()) return "no operation given";
  const Operation* operation = table.FindOperation(words[0]);
  if (operation == nullptr) return "unknown operation " + Quoted(words[0]);

  const size_t given = words.size() - 1;
  const size_t wanted = operation->params.size();
  if (given != wanted) {
    return std::string(operation->name) + " takes " + std::to_string(wanted) +
           (wanted == 1 ? " argument" : " arguments") + ", " + std::to_string(given) +
           " given; usage: " + UsageOf(*operation);
  }

  platform::ClearWriteFailure();
  std::vector<ArgValue> values;
  for (size_t i = 0; i < wanted; ++i) {
    std::string problem;
    std::optional<ArgValue> value = Convert(table, operation->params[i], words[i + 1], problem);
    if (!value) return std::string(operation->name) + ": " + problem;
    values.push_back(std::move(*value));
  }

  out << ResultText(operation->run(Args(std::move(values)))) << std::flush;
  return {};
}

}  // namespace zeldb
