// The row types of zeldb's operation table: each module lists its operations and
// switches as rows (ops_data.cpp, ...), and the dispatcher runs them by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "databank/data.h"

namespace zeldb {

// What an argument word must hold, and so how it is converted.
enum class ArgKind {
  kText,        // taken as written
  kLine,        // taken as written, but refused when it holds a line break: it would
                // stand in one line of a databank and split it
  kKey,         // as kLine, and also refused when it holds "=": it makes (part of) a
                // key, and a key ends at its line's first "="
  kNumber,      // decimal int32_t
  kFlag,        // 1/0, True/False, on/off
  kSwitchName,  // the name of a module switch
};

struct Param {
  std::string_view name;  // shown in usage texts
  ArgKind kind;
};

struct Switch;

using ArgValue = std::variant<std::string, int32_t, bool, const Switch*>;

// The converted arguments of one call, in the order of the operation's params.
class Args {
 public:
  explicit Args(std::vector<ArgValue> values) : values_(std::move(values)) {}

  const std::string& Text(size_t i) const { return std::get<std::string>(values_.at(i)); }
  // The text itself, moved out: for an operation that takes its text by value.
  std::string TakeText(size_t i) { return std::move(std::get<std::string>(values_.at(i))); }
  int32_t Number(size_t i) const { return std::get<int32_t>(values_.at(i)); }
  bool Flag(size_t i) const { return std::get<bool>(values_.at(i)); }
  const Switch& SwitchRow(size_t i) const { return *std::get<const Switch*>(values_.at(i)); }

 private:
  std::vector<ArgValue> values_;
};

// What an operation hands back; std::monostate for an operation without a result.
using Result = std::variant<std::monostate, std::string, int32_t, bool, Data::LineRecord>;

struct Operation {
  std::string_view name;
  std::vector<Param> params;
  std::function<Result(Args&&)> run;  // may take its texts
};

// A module switch that "Switch NAME on|off" sets.
struct Switch {
  std::string_view name;
  std::function<void(bool)> set;
};

// The rows that one module adds to the table.
struct ModuleRows {
  std::vector<Operation> operations;
  std::vector<Switch> switches;
};

}  // namespace zeldb
