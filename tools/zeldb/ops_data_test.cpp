// The databank store's rows, run by name through the suite's table as zeldb runs
// them, one after another in one process.
#include <gtest/gtest.h>

#include <sstream>

#include "databank/data.h"
#include "tests/support/temp_tree.h"
#include "tools/zeldb/dispatcher.h"

namespace zeldb {
namespace {

// The store's state belongs to the process, so it is reset on both sides of a test. tree_ is built
// before the constructor body and destroyed after the destructor body, so it exists during both
// resets.
class OpsDataTest : public ::testing::Test {
 protected:
  OpsDataTest() { Data::ResetModuleState(); }
  ~OpsDataTest() override { Data::ResetModuleState(); }
  testing_support::TempTree tree_;
};

TEST_F(OpsDataTest, ListAndLineRowsTakeTheirArgumentsInOrder) {
  // Each step relies on the ones before it, so their order matters. Files a, b and c get numbers 1
  // to 3; removing number 1 puts c in its place and keeps b at 2, and removing b then makes 2 the
  // next number. FindSerial finds "b" by "B" and prints the key, while SerialExists prints the
  // number.
  const std::pair<std::vector<std::string>, std::string> steps[] = {
      {{"CreateDatabank", "db"}, ""},
      {{"NumberOfLines", "db"}, "2\n"},
      {{"QueryByLineNumber", "db", "1"}, "INTERNAL FLAG\nEXISTS!\n"},
      {{"AppendSerial", "db", "File", "a"}, ""},
      {{"AppendSerial", "db", "File", "b"}, ""},
      {{"NextSerial", "db", "File"}, "3\n"},
      {{"FindSerial", "db", "File", "B"}, "File2\n"},
      {{"SerialExists", "db", "File", "b"}, "2\n"},
      {{"SimpleAddSerial", "db", "File", "c", "3"}, ""},
      {{"FindEntry", "db", "c"}, "File3\n"},
      {{"RemoveSerialByIndex", "db", "File", "1"}, ""},
      {{"Query", "db", "File1"}, "c\n"},
      {{"RemoveSerialByValue", "db", "File", "b"}, ""},
      {{"NextSerial", "db", "File"}, "2\n"},
      {{"RemoveAllSerials", "db", "File"}, ""},
      {{"NextSerial", "db", "File"}, "1\n"},
      {{"TrailingNumber", "File12"}, "12\n"},
      {{"NextFreeFileName", "C:\\Empty"}, "C:\\Empty\\1\n"},
      {{"DeleteDatabank", "db"}, ""},
  };
  for (const auto& [words, expected] : steps) {
    SCOPED_TRACE(::testing::PrintToString(words));
    std::ostringstream out;
    EXPECT_EQ(RunOperation(SuiteTable(), words, out), "");
    EXPECT_EQ(out.str(), expected);
  }
  EXPECT_FALSE(tree_.Exists("C:\\Prog\\db"));
}

}  // namespace
}  // namespace zeldb
