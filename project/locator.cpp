// The project locator: the machine locator names each project's "Databank.loc",
// which names each of the project's databanks. Entries are made on first use.
#include "databank/data.h"
#include "databank/lines.h"
#include "platform/host.h"
#include "platform/resolve.h"
#include "project/databank_paths.h"
#include "project/org.h"
#include "project/state.h"

namespace Org {

using detail::state;

namespace {

const char kMachineLocator[] = "C:\\FileLoc";
const char kProjectLocatorName[] = "Databank.loc";

// A value of blanks only counts as missing.
bool IsMissing(const std::string& value) { return Data::detail::TrimBlanks(value).empty(); }

std::string MachineLocatorKey(const std::string& project) { return project + " databanks"; }

// Points the project locator's entry for name into the base directory, creates the
// databank and gives its path.
std::string RegisterDatabank(const std::string& project, const std::string& name) {
  std::string locator = ProjectLocator(project);
  std::string path = state().baseDirectory + name;
  state().databankPaths.ForgetChecks();
  Data::Set(locator, name, path);
  Data::CreateDatabank(path);
  return path;
}

}  // namespace

void SetBaseDirectory() {
  std::string directory = platform::ProgramDirectoryText();
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  state().baseDirectory = directory;
}

void RegisterProject(std::string project) {
  if (IsMissing(state().baseDirectory)) SetBaseDirectory();
  std::string locator = state().baseDirectory + kProjectLocatorName;
  state().databankPaths.ForgetChecks();
  // Written on every call, so a program that moved re-points the machine locator.
  Data::Set(kMachineLocator, MachineLocatorKey(project), locator);
  Data::CreateDatabank(locator);
}

std::string ProjectLocator(std::string project) {
  std::string registered = Data::Query(kMachineLocator, MachineLocatorKey(project));
  if (!IsMissing(registered)) return registered;
  RegisterProject(project);
  return state().baseDirectory + kProjectLocatorName;
}

void NewProjectDatabank(std::string project, std::string name) { RegisterDatabank(project, name); }

std::string ProjectDatabankPath(std::string project, std::string name) {
  // With the IO log on every query is logged, and with no cache every read goes to the file.
  const bool keep = !Data::ioLogOn() && !Data::noCache();
  // Stamps taken before the reads: a change during them retires what they gave.
  platform::FileStamp machineLocator;
  const double checkedAt = platform::host().ElapsedSeconds();
  if (keep) {
    if (auto kept = state().databankPaths.RecallUnchecked(project, name)) return *kept;
    machineLocator = detail::CurrentStamp(kMachineLocator);
    if (auto kept = state().databankPaths.Recall(project, name, machineLocator, checkedAt)) return *kept;
  }
  std::string locator = ProjectLocator(project);
  const platform::FileStamp locatorStamp = keep ? detail::CurrentStamp(locator) : platform::FileStamp{};
  std::string registered = Data::Query(locator, name);
  if (!IsMissing(registered)) {
    if (keep)
      state().databankPaths.Keep(project, name, {machineLocator, locator, locatorStamp}, registered,
                                 checkedAt);
    return registered;
  }
  // The path just registered, so that the first call already names the databank.
  return RegisterDatabank(project, name);
}

bool HasProjectDatabank(std::string project, std::string name) {
  return !IsMissing(Data::Query(ProjectLocator(project), name));
}

void RemoveProjectDatabank(std::string project, std::string name, int16_t deleteFlag) {
  std::string path = ProjectDatabankPath(project, name);
  // The name's entry lives in the project locator: an empty value removes it there.
  Data::Set(ProjectLocator(project), name, "");
  if (deleteFlag != 0) Data::DeleteDatabank(path);
}

}  // namespace Org
