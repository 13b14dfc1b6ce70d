// Module File's rows: named logs, interface file access and the interface queue.
#include "logfiles/file.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

// Every text here is kText, so line breaks and "=" are passed on to the File functions rather than
// refused during conversion. The rows only read their texts, so const Args& is enough.
ModuleRows FileRows() {
  return {
      .operations =
          {
              {"WriteLog",
               {{"LOGNAME", kText}, {"MESSAGE", kText}},
               [](const Args& a) -> Result {
                 // Both arguments are strings, so swapping the two indexes would compile and run,
                 // with the message used as the log name.
                 File::WriteLog(a.Text(0), a.Text(1));
                 return {};
               }},
              {"AppendLogLine",
               {{"PATH", kText}, {"LINE", kText}},
               [](const Args& a) -> Result {
                 File::AppendLogLine(a.Text(0), a.Text(1));
                 return {};
               }},
              {"ClearUseLog",
               {{"KEEPBACKUP", kFlag}},
               [](const Args& a) -> Result {
                 File::ClearUseLog(a.Flag(0));
                 return {};
               }},
              {"InitInterfaceFileAccess",
               {},
               [](const Args&) -> Result {
                 // With no params, a call that gives even one argument word is refused before this
                 // runs.
                 File::InitInterfaceFileAccess();
                 return {};
               }},
              {"ResolveInterfacePath",
               {{"NAME", kText}},
               [](const Args& a) -> Result { return File::ResolveInterfacePath(a.Text(0)); }},
              {"WriteEntry",
               {{"NAME", kText}, {"TEXT", kText}},
               [](const Args& a) -> Result {
                 File::WriteEntry(a.Text(0), a.Text(1));
                 return {};
               }},
              {"ReadTopEntry",
               {{"NAME", kText}},
               [](const Args& a) -> Result { return File::ReadTopEntry(a.Text(0)); }},
              {"DeleteTopEntry",
               {{"NAME", kText}},
               [](const Args& a) -> Result {
                 // Prints nothing, so a caller who wants the entry's text has to fetch it with
                 // ReadTopEntry first.
                 File::DeleteTopEntry(a.Text(0));
                 return {};
               }},
              {"AllocateInterfaceSwap",
               {{"PATH", kText}},
               [](const Args& a) -> Result { return File::AllocateInterfaceSwap(a.Text(0)); }},
          },
      .switches = {},
  };
}

// The order in which static initialisers of different files run is not fixed, so neither is the
// order of the modules in the table. Keep operation names distinct across modules, ignoring case,
// or that order decides which row is found.
[[maybe_unused]] const bool kRegistered = RegisterModule(FileRows());

}  // namespace
}  // namespace zeldb
