// The table of operations and switches that zeldb runs by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/zeldb/operation.h"

namespace zeldb {

class OperationTable {
 public:
  // The built-in "Switch" row comes first, then the modules' rows in the order given.
  explicit OperationTable(const std::vector<ModuleRows>& modules);
  OperationTable(const OperationTable&) = delete;  // arguments point at its switches
  OperationTable& operator=(const OperationTable&) = delete;

  // Both ignore letter case; nullptr when nothing has that name.
  const Operation* FindOperation(std::string_view name) const;
  const Switch* FindSwitch(std::string_view name) const;

  const std::vector<Operation>& operations() const { return operations_; }
  const std::vector<Switch>& switches() const { return switches_; }

 private:
  std::vector<Operation> operations_;
  std::vector<Switch> switches_;
};

// How an operation is called: "Query DATABANK KEY", "ClearIoLog KEEPBACKUP:flag".
std::string UsageOf(const Operation& operation);

// Adds a module's rows to the suite's table. Each ops_*.cpp calls it from the
// initialiser of a namespace-scope constant, so a module joins by its file alone.
bool RegisterModule(ModuleRows rows);
// The table of every registered module, built at first use (after static start-up).
const OperationTable& SuiteTable();

}  // namespace zeldb
