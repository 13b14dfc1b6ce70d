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
              {"CreateDatabank", {{"DATABANK", kText}},
               [](const Args& a) -> Result {
                 Data::CreateDatabank(a.Text(0));
                 return {};
               }},
              {"DeleteDatabank", {{"DATABANK", kText}},
               [](const Args& a) -> Result {
                 Data::DeleteDatabank(a.Text(0));
                 return {};
               }},
              {"NextFreeFileName", {{"DIRECTORY", kText}},
               [](const Args& a) -> Result { return Data::NextFreeFileName(a.Text(0)); }},
              {"NextSerial", {{"DATABANK", kText}, {"NAME", kText}},
               [](const Args& a) -> Result { return Data::NextSerial(a.Text(0), a.Text(1)); }},
              {"AppendSerial", {{"DATABANK", kText}, {"NAME", kText}, {"VALUE", kText}},
               [](const Args& a) -> Result {
                 Data::AppendSerial(a.Text(0), a.Text(1), a.Text(2));
                 return {};
               }},
              {"SimpleAddSerial",
               {{"DATABANK", kText}, {"NAME", kText}, {"VALUE", kText}, {"NUMBER", kNumber}},
               [](const Args& a) -> Result {
                 Data::SimpleAddSerial(a.Text(0), a.Text(1), a.Text(2), a.Number(3));
                 return {};
               }},
              {"FindSerial", {{"DATABANK", kText}, {"NAME", kText}, {"VALUE", kText}},
               [](const Args& a) -> Result { return Data::FindSerial(a.Text(0), a.Text(1), a.Text(2)); }},
              {"SerialExists", {{"DATABANK", kText}, {"NAME", kText}, {"VALUE", kText}},
               [](const Args& a) -> Result { return Data::SerialExists(a.Text(0), a.Text(1), a.Text(2)); }},
              {"TrailingNumber", {{"TEXT", kText}},
               [](const Args& a) -> Result { return Data::TrailingNumber(a.Text(0)); }},
              {"RemoveSerialByValue", {{"DATABANK", kText}, {"NAME", kText}, {"VALUE", kText}},
               [](const Args& a) -> Result {
                 Data::RemoveSerialByValue(a.Text(0), a.Text(1), a.Text(2));
                 return {};
               }},
              {"RemoveSerialByIndex", {{"DATABANK", kText}, {"NAME", kText}, {"NUMBER", kNumber}},
               [](const Args& a) -> Result {
                 Data::RemoveSerialByIndex(a.Text(0), a.Text(1), a.Number(2));
                 return {};
               }},
              {"RemoveAllSerials", {{"DATABANK", kText}, {"NAME", kText}},
               [](const Args& a) -> Result {
                 Data::RemoveAllSerials(a.Text(0), a.Text(1));
                 return {};
               }},
              {"FindEntry", {{"DATABANK", kText}, {"TEXT", kText}},
               [](const Args& a) -> Result { return Data::FindEntry(a.Text(0), a.Text(1)); }},
              {"NumberOfLines", {{"DATABANK", kText}},
               [](const Args& a) -> Result { return Data::NumberOfLines(a.Text(0)); }},
              {"QueryByLineNumber", {{"DATABANK", kText}, {"LINE", kNumber}},
               [](const Args& a) -> Result { return Data::QueryByLineNumber(a.Text(0), a.Number(1)); }},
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
