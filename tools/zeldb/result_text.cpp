/*
 * Turns the value an operation returned into printable text by letting std::visit choose the
 * Printer overload for the type it holds.
 */
#include "tools/zeldb/result_text.h"

namespace zeldb {
namespace {

// Flags and numbers need separate overloads: with the int32_t one alone, a bool would convert and
// print as 1 or 0.
struct Printer {
  std::string operator()(std::monostate) const { return {}; }
  std::string operator()(const std::string& text) const { return text + "\n"; }
  std::string operator()(int32_t number) const { return std::to_string(number) + "\n"; }
  std::string operator()(bool flag) const { return flag ? "True\n" : "False\n"; }
  std::string operator()(const Data::LineRecord& record) const {
    return record.key + "\n" + record.value + "\n";
  }
};

}  // namespace

std::string ResultText(const Result& result) { return std::visit(Printer{}, result); }

}  // namespace zeldb
