// Module Data's rows: the databank store's operations and switches.
#include "databank/data.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

// The position of a param is the index its lambda must use, and its kind decides the accessor:
// Text or TakeText for kText, kLine and kKey, Flag for kFlag, Number for kNumber. The compiler
// checks neither: a wrong accessor throws std::bad_variant_access and an index past the end
// std::out_of_range, both only when the row runs. The switch rows at the end name the Data
// functions directly, as these can be called with the new state.
ModuleRows DataRows() {
  return {
      .operations =
          {
              {"InitDatabankAccess",
               {},
               [](const Args&) -> Result {
                 // The empty braces make a std::monostate, the first alternative of Result, which
                 // is how a row says that it has nothing to print.
                 Data::InitDatabankAccess();
                 return {};
               }},
              {"ResolveDatabankPath",
               {{"NAME", kLine}},
               [](const Args& a) -> Result { return Data::ResolveDatabankPath(a.Text(0)); }},
              {"WriteIoLog",
               {{"TEXT", kText}},
               [](Args&& a) -> Result {
                 // TEXT is kText, so it may hold line breaks. TakeText moves the argument out to
                 // avoid a second copy of a long text, which needs the Args&& parameter and leaves
                 // the argument unspecified: take each index once and do not read it afterwards.
                 Data::WriteIoLog(a.TakeText(0));
                 return {};
               }},
              {"ClearIoLog",
               {{"KEEPBACKUP", kFlag}},
               [](const Args& a) -> Result {
                 // The word is already converted here: "1", "True" and "on" arrive as true.
                 Data::ClearIoLog(a.Flag(0));
                 return {};
               }},
              {"KeyOfLine",
               {{"LINE", kText}},
               [](Args&& a) -> Result { return Data::KeyOfLine(a.TakeText(0)); }},
              {"ValueOfLine",
               {{"LINE", kText}},
               [](Args&& a) -> Result { return Data::ValueOfLine(a.TakeText(0)); }},
              {"Query",
               {{"DATABANK", kLine}, {"KEY", kLine}},
               [](const Args& a) -> Result { return Data::Query(a.Text(0), a.Text(1)); }},
              {"ClearAllCaches",
               {},
               [](const Args&) -> Result {
                 Data::ClearAllCaches();
                 return {};
               }},
              {"DropCachedDatabank",
               {{"TEXT", kLine}},
               [](const Args& a) -> Result {
                 Data::DropCachedDatabank(a.Text(0));
                 return {};
               }},
              {"Set",
               {{"DATABANK", kLine}, {"KEY", kKey}, {"VALUE", kLine}},
               [](Args&& a) -> Result {
                 // KEY is kKey because a key ends at the first "=" of its line: key "a=b" with
                 // value "c" would make the line "a=b=c", which reads back as key "a" with value
                 // "b=c". VALUE may hold "=" for the same reason, but no line break, which would
                 // split the entry. The three moves may happen in any order, as each takes a
                 // different index.
                 Data::Set(a.TakeText(0), a.TakeText(1), a.TakeText(2));
                 return {};
               }},
              {"RemoveEntry",
               {{"DATABANK", kLine}, {"KEY", kLine}},
               [](const Args& a) -> Result {
                 // KEY is kLine here, so a text with "=" reaches the store instead of being
                 // refused as in Set.
                 Data::RemoveEntry(a.Text(0), a.Text(1));
                 return {};
               }},
              {"AllocateSwap",
               {{"DATABANK", kLine}},
               [](const Args& a) -> Result { return Data::AllocateSwap(a.Text(0)); }},
              {"CreateDatabank",
               {{"DATABANK", kLine}},
               [](const Args& a) -> Result {
                 Data::CreateDatabank(a.Text(0));
                 return {};
               }},
              {"DeleteDatabank",
               {{"DATABANK", kLine}},
               [](const Args& a) -> Result {
                 Data::DeleteDatabank(a.Text(0));
                 return {};
               }},
              {"NextFreeFileName",
               {{"DIRECTORY", kLine}},
               [](const Args& a) -> Result { return Data::NextFreeFileName(a.Text(0)); }},
              {"NextSerial",
               {{"DATABANK", kLine}, {"NAME", kLine}},
               [](const Args& a) -> Result { return Data::NextSerial(a.Text(0), a.Text(1)); }},
              {"AppendSerial",
               {{"DATABANK", kLine}, {"NAME", kKey}, {"VALUE", kLine}},
               [](Args&& a) -> Result {
                 // NAME is the front part of a key, which the store completes with a number (File
                 // becomes File1, File2), so it must not hold "=" either.
                 Data::AppendSerial(a.TakeText(0), a.TakeText(1), a.TakeText(2));
                 return {};
               }},
              {"SimpleAddSerial",
               {{"DATABANK", kLine}, {"NAME", kKey}, {"VALUE", kLine}, {"NUMBER", kNumber}},
               [](Args&& a) -> Result {
                 // Here the caller chooses the number: "SimpleAddSerial db File c 3" makes the
                 // entry File3. A number is cheap to copy, so it is read, not taken.
                 Data::SimpleAddSerial(a.TakeText(0), a.TakeText(1), a.TakeText(2), a.Number(3));
                 return {};
               }},
              {"FindSerial",
               {{"DATABANK", kLine}, {"NAME", kLine}, {"VALUE", kLine}},
               [](const Args& a) -> Result { return Data::FindSerial(a.Text(0), a.Text(1), a.Text(2)); }},
              {"SerialExists",
               {{"DATABANK", kLine}, {"NAME", kLine}, {"VALUE", kLine}},
               [](const Args& a) -> Result { return Data::SerialExists(a.Text(0), a.Text(1), a.Text(2)); }},
              {"TrailingNumber",
               {{"TEXT", kLine}},
               [](const Args& a) -> Result { return Data::TrailingNumber(a.Text(0)); }},
              {"RemoveSerialByValue",
               {{"DATABANK", kLine}, {"NAME", kKey}, {"VALUE", kLine}},
               [](const Args& a) -> Result {
                 Data::RemoveSerialByValue(a.Text(0), a.Text(1), a.Text(2));
                 return {};
               }},
              {"RemoveSerialByIndex",
               {{"DATABANK", kLine}, {"NAME", kKey}, {"NUMBER", kNumber}},
               [](const Args& a) -> Result {
                 // Removal can write keys as well: with a, b and c under File1 to File3, removing
                 // number 1 leaves c under File1. So NAME is held to the same rule as in
                 // AppendSerial.
                 Data::RemoveSerialByIndex(a.Text(0), a.Text(1), a.Number(2));
                 return {};
               }},
              {"RemoveAllSerials",
               {{"DATABANK", kLine}, {"NAME", kLine}},
               [](const Args& a) -> Result {
                 Data::RemoveAllSerials(a.Text(0), a.Text(1));
                 return {};
               }},
              {"FindEntry",
               {{"DATABANK", kLine}, {"TEXT", kLine}},
               [](const Args& a) -> Result { return Data::FindEntry(a.Text(0), a.Text(1)); }},
              {"NumberOfLines",
               {{"DATABANK", kLine}},
               [](const Args& a) -> Result { return Data::NumberOfLines(a.Text(0)); }},
              {"QueryByLineNumber",
               {{"DATABANK", kLine}, {"LINE", kNumber}},
               [](const Args& a) -> Result { return Data::QueryByLineNumber(a.Text(0), a.Number(1)); }},
          },
      .switches =
          {
              {"noCache", Data::SetNoCache},
              {"noCacheFill", Data::SetNoCacheFill},
          },
  };
}

// Its initialiser does the work: the rows join the registry during static start-up, before the
// first use of SuiteTable. Nothing reads the value, hence maybe_unused, and the unnamed namespace
// lets other files use the same name.
[[maybe_unused]] const bool kRegistered = RegisterModule(DataRows());

}  // namespace
}  // namespace zeldb
