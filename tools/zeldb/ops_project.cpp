// Module Org's rows: the project locator, settings, project lists and the list buffer.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "project/org.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

// The buffer element a script names; nullptr outside 0 to kListBufferLast.
std::string* BufferElement(int32_t index) {
  // kListBufferLast is itself a usable index. The test for a negative number has to come before
  // the cast below, because -1 cast to size_t would be a huge index.
  if (index < 0 || index > Org::kListBufferLast) return nullptr;
  // Points into Org's own buffer, so a write through the pointer changes what StoreProjectList
  // later sees.
  return &Org::listBuffer()[static_cast<size_t>(index)];
}

// The number given to Text or Number is the argument's place in the row's parameter list, so a
// parameter that is added or moved means renumbering the calls in its lambda. PROJECT and NAME are
// kKey in the rows that register or write something and kLine in those that look something up or
// remove it.
std::vector<Operation> LocatorRows() {
  return {
      {"SetBaseDirectory",
       {},
       [](const Args&) -> Result {
         // Operations without a value return an empty Result, for which ResultText prints nothing.
         Org::SetBaseDirectory();
         return {};
       }},
      {"RegisterProject",
       {{"PROJECT", kKey}},
       [](const Args& a) -> Result {
         Org::RegisterProject(a.Text(0));
         return {};
       }},
      {"ProjectLocator",
       {{"PROJECT", kLine}},
       [](const Args& a) -> Result { return Org::ProjectLocator(a.Text(0)); }},
      {"NewProjectDatabank",
       {{"PROJECT", kKey}, {"NAME", kKey}},
       [](const Args& a) -> Result {
         Org::NewProjectDatabank(a.Text(0), a.Text(1));
         return {};
       }},
      {"ProjectDatabankPath",
       {{"PROJECT", kLine}, {"NAME", kLine}},
       [](const Args& a) -> Result { return Org::ProjectDatabankPath(a.Text(0), a.Text(1)); }},
      {"HasProjectDatabank",
       {{"PROJECT", kLine}, {"NAME", kLine}},
       [](const Args& a) -> Result { return Org::HasProjectDatabank(a.Text(0), a.Text(1)); }},
      {"RemoveProjectDatabank",
       {{"PROJECT", kLine}, {"NAME", kLine}, {"DELETEFLAG", kNumber}},
       [](const Args& a) -> Result {
         // A 16-bit flag: clamped, so that every non-zero number stays non-zero.
         int32_t flag = std::clamp<int32_t>(a.Number(2), std::numeric_limits<int16_t>::min(),
                                            std::numeric_limits<int16_t>::max());
         // Without the clamp the cast would keep only the low 16 bits: 65536 would arrive as 0 and
         // turn the flag off, whereas clamped it arrives as 32767.
         Org::RemoveProjectDatabank(a.Text(0), a.Text(1), static_cast<int16_t>(flag));
         return {};
       }},
      {"PutSetting",
       {{"PROJECT", kKey}, {"KEY", kKey}, {"VALUE", kLine}},
       [](const Args& a) -> Result {
         Org::PutSetting(a.Text(0), a.Text(1), a.Text(2));
         return {};
       }},
      {"GetSetting",
       {{"PROJECT", kLine}, {"KEY", kLine}},
       [](const Args& a) -> Result { return Org::GetSetting(a.Text(0), a.Text(1)); }},
  };
}

// Load, store and clear work on one buffer shared by the whole process. A script that edits a list
// loads it, changes elements with SetListBuffer and stores it, with no other load or clear in
// between.
std::vector<Operation> ListRows() {
  return {
      {"AddToProjectList",
       {{"PROJECT", kKey}, {"LIST", kKey}, {"ENTRY", kLine}},
       [](const Args& a) -> Result {
         Org::AddToProjectList(a.Text(0), a.Text(1), a.Text(2));
         return {};
       }},
      {"RemoveFromProjectList",
       {{"PROJECT", kLine}, {"LIST", kLine}, {"ENTRY", kLine}},
       [](const Args& a) -> Result {
         Org::RemoveFromProjectList(a.Text(0), a.Text(1), a.Text(2));
         return {};
       }},
      {"IsInProjectList",
       {{"PROJECT", kLine}, {"LIST", kLine}, {"PATH", kLine}},
       [](const Args& a) -> Result { return Org::IsInProjectList(a.Text(0), a.Text(1), a.Text(2)); }},
      {"LoadProjectList",
       {{"PROJECT", kLine}, {"LIST", kLine}},
       [](const Args& a) -> Result {
         // Nothing is printed here; the script reads the entries through ListHighest and
         // ListBuffer.
         Org::LoadProjectList(a.Text(0), a.Text(1));
         return {};
       }},
      {"StoreProjectList",
       {{"PROJECT", kKey}, {"LIST", kKey}},
       [](const Args& a) -> Result {
         // Takes no entries as arguments: what is stored is what the buffer holds at this moment.
         Org::StoreProjectList(a.Text(0), a.Text(1));
         return {};
       }},
      {"ClearProjectList",
       {},
       [](const Args&) -> Result {
         // Empties the buffer, not a stored list; ListHighest gives -1 afterwards.
         Org::ClearProjectList();
         return {};
       }},
      // The buffer between a load and a store, for scripts that edit a whole list.
      {"ListHighest", {}, [](const Args&) -> Result { return static_cast<int32_t>(Org::listHighest()); }},
      {"ListBuffer",
       {{"INDEX", kNumber}},
       [](const Args& a) -> Result {
         const std::string* element = BufferElement(a.Number(0));
         // An index out of range reads as an empty text and prints a blank line, just like an
         // empty element, so a script needs ListHighest to tell where the list ends.
         return element ? *element : std::string();
       }},
      {"SetListBuffer",
       {{"INDEX", kNumber}, {"VALUE", kLine}},
       [](const Args& a) -> Result {
         // An index out of range changes nothing and is not reported, so the script goes on.
         if (std::string* element = BufferElement(a.Number(0))) *element = a.Text(1);
         return {};
       }},
  };
}

// Joins both groups into one module, locator rows first. The vector from ListRows lives until the
// loop ends, so its rows can be moved out. The module has no switches.
ModuleRows ProjectRows() {
  ModuleRows rows;
  rows.operations = LocatorRows();
  for (Operation& row : ListRows()) rows.operations.push_back(std::move(row));
  return rows;
}

// The initialiser is called for its effect, while static objects are set up. The language does not
// fix the order between source files, so rows must not count on another module being registered
// already.
[[maybe_unused]] const bool kRegistered = RegisterModule(ProjectRows());

}  // namespace
}  // namespace zeldb
