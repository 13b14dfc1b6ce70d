// Module Data's rows: the databank store's operations and switches.
#include "databank/data.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

ModuleRows DataRows() {
  return {
      .operations =
          {
              {"InitDatabankAccess", {},
               [](const Args&) -> Result {
                 Data::InitDatabankAccess();
                 return {};
               }},
              {"ResolveDatabankPath", {{"NAME", kText}},
               [](const Args& a) -> Result { return Data::ResolveDatabankPath(a.Text(0)); }},
              {"WriteIoLog", {{"TEXT", kText}},
               [](const Args& a) -> Result {
                 Data::WriteIoLog(a.Text(0));
                 return {};
               }},
              {"ClearIoLog", {{"KEEPBACKUP", kFlag}},
               [](const Args& a) -> Result {
                 Data::ClearIoLog(a.Flag(0));
                 return {};
               }},
              {"KeyOfLine", {{"LINE", kText}},
               [](const Args& a) -> Result { return Data::KeyOfLine(a.Text(0)); }},
              {"ValueOfLine", {{"LINE", kText}},
               [](const Args& a) -> Result { return Data::ValueOfLine(a.Text(0)); }},
              {"Query", {{"DATABANK", kText}, {"KEY", kText}},
               [](const Args& a) -> Result { return Data::Query(a.Text(0), a.Text(1)); }},
              {"ClearAllCaches", {},
               [](const Args&) -> Result {
                 Data::ClearAllCaches();
                 return {};
               }},
              {"DropCachedDatabank", {{"TEXT", kText}},
               [](const Args& a) -> Result {
                 Data::DropCachedDatabank(a.Text(0));
                 return {};
               }},
              {"Set", {{"DATABANK", kText}, {"KEY", kText}, {"VALUE", kText}},
               [](const Args& a) -> Result {
                 Data::Set(a.Text(0), a.Text(1), a.Text(2));
                 return {};
               }},
              {"RemoveEntry", {{"DATABANK", kText}, {"KEY", kText}},
               [](const Args& a) -> Result {
                 Data::RemoveEntry(a.Text(0), a.Text(1));
                 return {};
               }},
              {"AllocateSwap", {{"DATABANK", kText}},
               [](const Args& a) -> Result { return Data::AllocateSwap(a.Text(0)); }},
          },
      .switches =
          {
              {"noCache", Data::SetNoCache},
              {"noCacheFill", Data::SetNoCacheFill},
          },
  };
}

[[maybe_unused]] const bool kRegistered = RegisterModule(DataRows());

}  // namespace
}  // namespace zeldb
