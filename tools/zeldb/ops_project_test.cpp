// Module Org's rows, run by name through the suite's table as zeldb runs them, one
// after another in one process.
#include <gtest/gtest.h>

#include <sstream>

#include "databank/data.h"
#include "logfiles/file.h"
#include "project/org.h"
#include "status/status.h"
#include "tests/support/temp_tree.h"
#include "tools/zeldb/dispatcher.h"

namespace zeldb {
namespace {

// The rows reach modules whose state belongs to the process, so a test would otherwise see what an
// earlier one cached or loaded.
class OpsProjectTest : public ::testing::Test {
 protected:
  // The base class and tree_ are built before this body runs, and the destructor's body runs
  // before tree_ goes, so both resets happen while the temporary drive exists.
  OpsProjectTest() { ResetModules(); }
  ~OpsProjectTest() override { ResetModules(); }
  static void ResetModules() {
    Data::ResetModuleState();
    File::ResetModuleState();
    STATUS::ResetModuleState();
    Org::ResetModuleState();
  }
  testing_support::TempTree tree_;
};

// The steps form one story and depend on their order, since each works on the files and the buffer
// left by those before it.
TEST_F(OpsProjectTest, RowsTakeTheirArgumentsInOrder) {
  tree_.Write("C:\\FileLoc", "Temporary path=C:\\Prog\r\n");
  tree_.Write("C:\\Prog\\STATUS", "Local ID=M42\r\n");
  const std::pair<std::vector<std::string>, std::string> steps[] = {
      {{"ProjectLocator", "Tarnwick"}, "C:\\Prog\\Databank.loc\n"},
      {{"ProjectDatabankPath", "Tarnwick", "URL list"}, "C:\\Prog\\URL list\n"},
      {{"HasProjectDatabank", "Tarnwick", "URL list"}, "True\n"},
      {{"PutSetting", "Tarnwick", "Window state", "2"}, ""},
      {{"GetSetting", "Tarnwick", "Window state"}, "2\n"},
      {{"AddToProjectList", "Tarnwick", "URL list", "a.html"}, ""},
      {{"AddToProjectList", "Tarnwick", "URL list", "http://b.test/"}, ""},
      {{"IsInProjectList", "Tarnwick", "URL list", "C:\\PROG\\A.HTML"}, "True\n"},
      {{"LoadProjectList", "Tarnwick", "URL list"}, ""},
      {{"ListHighest"}, "2\n"},
      {{"ListBuffer", "1"}, "zel://M42/C:\\Prog\\a.html\n"},
      {{"ListBuffer", "1001"}, "\n"},
      {{"SetListBuffer", "2", ""}, ""},
      {{"StoreProjectList", "Tarnwick", "URL list"}, ""},
      {{"IsInProjectList", "Tarnwick", "URL list", "http://b.test/"}, "False\n"},
      {{"RemoveFromProjectList", "Tarnwick", "URL list", "a.html"}, ""},
      {{"IsInProjectList", "Tarnwick", "URL list", ""}, "False\n"},
      {{"ClearProjectList"}, ""},
      {{"ListHighest"}, "-1\n"},
      {{"RemoveProjectDatabank", "Tarnwick", "URL list", "1"}, ""},
      {{"HasProjectDatabank", "Tarnwick", "URL list"}, "False\n"},
  };
  for (const auto& [words, expected] : steps) {
    SCOPED_TRACE(::testing::PrintToString(words));
    std::ostringstream out;
    // RunOperation returns the problem as text, so an empty string means the step was accepted.
    // The stream is new for each step and holds that step's output alone.
    EXPECT_EQ(RunOperation(SuiteTable(), words, out), "");
    EXPECT_EQ(out.str(), expected);
  }
  // DELETEFLAG was 1, so the file itself must be gone and not just its registration.
  EXPECT_FALSE(tree_.Exists("C:\\Prog\\URL list"));
}

}  // namespace
}  // namespace zeldb
