/*
 * Gathers the rows that modules register and finds them by name. RegisterModule appends to the
 * list in Registry, and the first call of SuiteTable copies that list into the table, so rows
 * registered later are not seen. The pointers that lookups return point into the table's own
 * vectors.
 */
#include "tools/zeldb/operation_table.h"

#include "platform/winpath.h"

namespace zeldb {
namespace {

Operation SwitchOperation() {
  return {
      "Switch", {{"NAME", ArgKind::kSwitchName}, {"STATE", ArgKind::kFlag}}, [](const Args& args) -> Result {
        args.SwitchRow(0).set(args.Flag(1));
        return {};
      }};
}

// A function-local static is built on first use, so registrations made by other files' static
// initialisers find it ready, whatever order they run in.
std::vector<ModuleRows>& Registry() {
  static std::vector<ModuleRows> modules;
  return modules;
}

// The first match wins: a module row called "switch" would be hidden by the built-in one.
template <typename Row>
const Row* FindByName(const std::vector<Row>& rows, std::string_view name) {
  for (const Row& row : rows) {
    if (platform::EqualsIgnoringCase(row.name, name)) return &row;
  }
  return nullptr;
}

}  // namespace

OperationTable::OperationTable(const std::vector<ModuleRows>& modules) {
  operations_.push_back(SwitchOperation());
  for (const ModuleRows& module : modules) {
    operations_.insert(operations_.end(), module.operations.begin(), module.operations.end());
    switches_.insert(switches_.end(), module.switches.begin(), module.switches.end());
  }
}

const Operation* OperationTable::FindOperation(std::string_view name) const {
  return FindByName(operations_, name);
}

const Switch* OperationTable::FindSwitch(std::string_view name) const { return FindByName(switches_, name); }

std::string UsageOf(const Operation& operation) {
  std::string usage(operation.name);
  for (const Param& param : operation.params) {
    usage += ' ';
    usage += param.name;
    if (param.kind == ArgKind::kFlag) usage += ":flag";
    if (param.kind == ArgKind::kNumber) usage += ":number";
  }
  return usage;
}

bool RegisterModule(ModuleRows rows) {
  Registry().push_back(std::move(rows));
  return true;
}

const OperationTable& SuiteTable() {
  static const OperationTable table(Registry());
  return table;
}

}  // namespace zeldb
