/*
 * Tests the path given for an interface name, the one-name memo in front of that resolution, and
 * start-up's choice of temporary directory. The File functions run against the fixture's file tree
 * and environment; results are read from returned paths, the locator file, the use log and the
 * module state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "logfiles/file.h"
#include "logfiles/state.h"
#include "logfiles/test_fixture.h"

namespace {

class AccessTest : public testing_support::FileTest {};

TEST_F(AccessTest, NamesResolveAgainstTheProgramDirectory) {
  StartAccess();
  struct Case {
    const char* name;
    const char* path;
  };
  // A ':' anywhere, even in \odd:name, keeps a name off the program directory. Without one the
  // name is appended as it stands, so \q.txt yields a doubled backslash and the blanks around
  // q.txt stay.
  const Case cases[] = {
      {"D:\\x\\q.txt", "D:\\x\\q.txt"}, {"q.txt", "C:\\Prog\\q.txt"},
      {"\\q.txt", "C:\\Prog\\\\q.txt"}, {"sub\\", "C:\\Prog\\sub\\"},
      {" q.txt ", "C:\\Prog\\ q.txt "}, {"\\odd:name", "C:\\Temp\\odd:name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(File::ResolveInterfacePath(c.name), c.path) << "name: [" << c.name << "]";
    // The repeat is answered from the memo and must match the first result.
    EXPECT_EQ(File::ResolveInterfacePath(c.name), c.path) << "again, name: [" << c.name << "]";
  }
}

TEST_F(AccessTest, MemoHoldsTheLastNameOnly) {
  StartAccess();
  EXPECT_EQ(File::ResolveInterfacePath("q.txt"), "C:\\Prog\\q.txt");
  MoveProgramTo("C:\\Other");
  // Still the old directory: the name equals the remembered one, so nothing is resolved anew.
  // Resolving r.txt then replaces the memo, and q.txt follows the move.
  EXPECT_EQ(File::ResolveInterfacePath("q.txt"), "C:\\Prog\\q.txt");
  EXPECT_EQ(File::ResolveInterfacePath("r.txt"), "C:\\Other\\r.txt");
  EXPECT_EQ(File::ResolveInterfacePath("q.txt"), "C:\\Other\\q.txt");
}

// Start-up writes its use log lines through the resolution that started it.
TEST_F(AccessTest, FirstResolutionStartsAccessOnce) {
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  // Turns the use log on before access starts; otherwise the start-up lines would not be written.
  File::ClearUseLog(false);
  EXPECT_EQ(File::ResolveInterfacePath("q.txt"), "C:\\Prog\\q.txt");
  EXPECT_EQ(File::interfaceTempDir(), "C:\\Temp");
  EXPECT_EQ(UseLog(),
            UseLogLine("Innitialized interface file access with tempdir [C:\\Temp]") + UseLogLine("   "));
  EXPECT_EQ(File::detail::state().interfaceMemoName, "q.txt");
  EXPECT_EQ(File::detail::state().interfaceMemoPath, "C:\\Prog\\q.txt");
  EXPECT_FALSE(File::detail::state().interfaceInitialising);
}

TEST_F(AccessTest, TemporaryDirectoryComesFromLocatorEnvironmentOrProgramDirectory) {
  struct Case {
    bool databankAccessFirst;  // Data started on C:\Temp before the locator changed
    const char* locator;       // nullptr: no locator file
    std::map<std::string, std::string> env;
    const char* tempDir;
    const char* locatorAfter;
  };
  // The rows fix the order: the locator's own entry, then ZEL, TEMP, TMP and last the program
  // directory. Without an entry, the directory found is added to the locator, after other keys
  // such as Other=1.
  const Case cases[] = {
      {false, "Temporary path=C:\\Temp\r\n", {{"ZEL", "D:\\Z"}}, "C:\\Temp", "Temporary path=C:\\Temp\r\n"},
      {false,
       "Other=1\r\n",
       {{"ZEL", "D:\\Z"}, {"TEMP", "C:\\Tmp"}},
       "D:\\Z",
       "Other=1\r\nTemporary path=D:\\Z\r\n"},
      {false,
       "Other=1\r\n",
       {{"TEMP", "C:\\Tmp"}, {"TMP", "C:\\T"}},
       "C:\\Tmp",
       "Other=1\r\nTemporary path=C:\\Tmp\r\n"},
      {false, "", {{"TMP", "/var/tmp"}}, "Z:\\var\\tmp", "Temporary path=Z:\\var\\tmp\r\n"},
      {false, nullptr, {}, "C:\\Prog", "Temporary path=C:\\Prog\r\n"},
      // Databank access start-up has already run, so this start-up writes the key itself.
      {true, nullptr, {{"ZEL", "D:\\Z"}}, "D:\\Z", "Temporary path=D:\\Z\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.databankAccessFirst ? "databank access first, " : "")
                                      << (c.locator ? c.locator : "(no locator)"));
    // State and variables left by the previous row could otherwise decide this one.
    ResetModules();
    for (const char* name : {"ZEL", "TEMP", "TMP"}) tree.host().vars.erase(name);
    if (c.databankAccessFirst) {
      tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
      Data::InitDatabankAccess();
    }
    if (c.locator) {
      tree.Write("C:\\FileLoc", c.locator);
    } else {
      std::filesystem::remove(tree.Host("C:\\FileLoc"));
    }
    for (const auto& [name, value] : c.env) tree.host().vars[name] = value;
    File::InitInterfaceFileAccess();
    EXPECT_EQ(File::interfaceTempDir(), c.tempDir);
    EXPECT_EQ(tree.Read("C:\\FileLoc"), c.locatorAfter);
  }
}

}  // namespace
