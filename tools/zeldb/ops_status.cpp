// Module STATUS's rows: the STATUS databank, registration and supervision.
#include "status/status.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

// Makes the row for a reader that takes an application name and returns a text, so that such rows
// differ only in name and function.
Operation AppReader(std::string_view name, std::string (*read)(std::string)) {
  // The function pointer is captured by value, because the lambda runs long after this call has
  // returned.
  return {name, {{"APP", kLine}}, [read](const Args& a) -> Result { return read(a.Text(0)); }};
}

// Designated initialisers must follow the order of the members, so operations come before
// switches. APP is kKey in the rows that register or unregister and kLine in those that only look
// up or start an application. The switches are given as plain setter functions and need no lambda.
ModuleRows StatusRows() {
  return {
      .operations =
          {
              {"LocateStatusDatabank",
               {},
               [](const Args&) -> Result {
                 // What this finds stays in the module's state, so in a script it serves the later
                 // lines, whereas a one-shot call loses it on exit.
                 STATUS::LocateStatusDatabank();
                 return {};
               }},
              {"RotateStatusLog",
               {{"KEEPBACKUP", kFlag}},
               [](const Args& a) -> Result {
                 // A kFlag argument is written as 1/0, True/False or on/off; other words are
                 // refused before the lambda runs.
                 STATUS::RotateStatusLog(a.Flag(0));
                 return {};
               }},
              {"RegisterApplication",
               {{"APP", kKey}},
               [](const Args& a) -> Result {
                 STATUS::RegisterApplication(a.Text(0));
                 return {};
               }},
              {"RegisterInfo",
               {{"APP", kKey}, {"INFO", kKey}, {"VALUE", kLine}},
               [](const Args& a) -> Result {
                 // The names are kKey but VALUE is kLine, the same split as in the PutSetting row
                 // of module Org.
                 STATUS::RegisterInfo(a.Text(0), a.Text(1), a.Text(2));
                 return {};
               }},
              {"UnregisterApplication",
               {{"APP", kKey}},
               [](const Args& a) -> Result {
                 STATUS::UnregisterApplication(a.Text(0));
                 return {};
               }},
              {"RetrieveInfo",
               {{"APP", kLine}, {"INFO", kLine}},
               [](const Args& a) -> Result { return STATUS::RetrieveInfo(a.Text(0), a.Text(1)); }},
              {"RetrieveLocalId", {}, [](const Args&) -> Result { return STATUS::RetrieveLocalId(); }},
              {"RetrievePulse", {}, [](const Args&) -> Result { return STATUS::RetrievePulse(); }},
              AppReader("LastRunTime", STATUS::LastRunTime),
              AppReader("LastRunDate", STATUS::LastRunDate),
              AppReader("LastRunPath", STATUS::LastRunPath),
              {"IsRunning",
               {{"APP", kLine}},
               [](const Args& a) -> Result { return STATUS::IsRunning(a.Text(0)); }},
              {"IsInstalled",
               {{"APP", kLine}},
               [](const Args& a) -> Result { return STATUS::IsInstalled(a.Text(0)); }},
              {"RunApplication",
               {{"APP", kLine}, {"WINDOWMODE", kNumber}},
               [](const Args& a) -> Result {
                 // Prints nothing about the outcome; a script that needs to know asks IsRunning on
                 // a later line.
                 STATUS::RunApplication(a.Text(0), a.Number(1));
                 return {};
               }},
              {"EnsureRunning",
               {{"APP", kLine}, {"WINDOWMODE", kNumber}},
               [](const Args& a) -> Result {
                 STATUS::EnsureRunning(a.Text(0), a.Number(1));
                 return {};
               }},
          },
      .switches =
          {
              {"noKembritCheck", STATUS::SetNoKembritCheck},
              {"localIdCacheOn", STATUS::SetLocalIdCacheOn},
          },
  };
}

// Registers the rows as a side effect of static initialisation; nothing reads the constant, hence
// maybe_unused.
[[maybe_unused]] const bool kRegistered = RegisterModule(StatusRows());

}  // namespace
}  // namespace zeldb
