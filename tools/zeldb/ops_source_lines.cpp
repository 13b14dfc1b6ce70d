// Module File's source-line rows, apart from its other rows: they drive the library
// source_lines, which links STATUS.
#include "logfiles/source_lines.h"
#include "tools/zeldb/operation_table.h"

namespace zeldb {
namespace {

using enum ArgKind;

ModuleRows SourceLineRows() {
  return {
      .operations =
          {
              {"AddSourceLine",
               {{"SOURCE", kText}, {"TEXT", kText}},
               [](const Args& a) -> Result { return File::AddSourceLine(a.Text(0), a.Text(1)); }},
              {"SplitSourceLine",
               {{"TEXT", kText}},
               [](const Args& a) -> Result { return File::SplitSourceLine(a.Text(0)); }},
              {"StripLineEnds",
               {{"TEXT", kText}},
               [](const Args& a) -> Result { return File::StripLineEnds(a.Text(0)); }},
          },
      .switches = {},
  };
}

[[maybe_unused]] const bool kRegistered = RegisterModule(SourceLineRows());

}  // namespace
}  // namespace zeldb
