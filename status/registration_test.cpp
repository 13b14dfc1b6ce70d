/*
 * Checks registration, and the readers of the entries it leaves, by comparing the STATUS databank
 * and the STATUS log with expected text. StartAccess writes the locator and the databank,
 * RotateStatusLog turns the log on, and the STATUS operations then run against both. The point at
 * which the log goes on decides what it holds: the first operation also logs how it located the
 * databank, so a test expects those lines, looks only at the last line, or lets an operation run
 * beforehand. The last test writes its own locator to send registration to places where the write
 * fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "status/test_fixture.h"
#include "status/waits.h"

namespace {

using testing_support::kStatusDatabank;
using testing_support::StatusTest;

class RegistrationTest : public StatusTest {
 protected:
  // The executable is scan.exe but the tests expect C:\Prog\scan.EXE: registration keeps the stem
  // of the name and puts .EXE in place of its extension. The tree belongs to the base class, so it
  // already exists when this body runs.
  RegistrationTest() { tree.host().executable = tree.Host("C:\\Prog") + "/scan.exe"; }
};

TEST_F(RegistrationTest, AFirstRegistrationWritesTheseLines) {
  StartAccess();
  // With the log on before the first operation, the three lines from locating the databank come
  // ahead of the registration's own. StartAccess got no lines, so there is no databank file yet
  // and registering creates it.
  STATUS::RotateStatusLog(false);
  STATUS::RegisterApplication("Tarnwick");
  STATUS::RegisterInfo("Tarnwick", "ID", "ZEL Intelligent HTML page indexer v100");
  STATUS::RegisterInfo("Tarnwick", "Author", "Anko Rel of Vorlaxi");
  EXPECT_EQ(StatusFile(),
            "Tarnwick running=Yes\r\n"
            "Tarnwick last login date=08-15-2004\r\n"
            "Tarnwick last login time=17:03:15\r\n"
            "Tarnwick path=C:\\Prog\\scan.EXE\r\n"
            "Tarnwick ID=ZEL Intelligent HTML page indexer v100\r\n"
            "Tarnwick Author=Anko Rel of Vorlaxi\r\n");
  const std::vector<std::string> expected = {
      "Located STATUS databank in [C:\\Temp\\STATUS]",
      "Determined if [Kembrit] is installed as [False]",
      "",
      "Registered application [Tarnwick] at [C:\\Prog\\scan.EXE]",
      "Registered additional information (ID) for [Tarnwick]: [ZEL Intelligent HTML page indexer v100]",
      "Registered additional information (Author) for [Tarnwick]: [Anko Rel of Vorlaxi]",
  };
  EXPECT_EQ(StatusLog(), expected);
}

TEST_F(RegistrationTest, UnregisteringChangesOnlyTheRunningEntry) {
  StartAccess();
  STATUS::RegisterApplication("Tarnwick");
  // Registering has already located the databank while the log was off, so the unregister line can
  // be expected alone.
  STATUS::RotateStatusLog(false);
  STATUS::UnregisterApplication("Tarnwick");
  // "No " carries a trailing blank and so fills the three characters that "Yes" took, and the
  // other lines keep their bytes and places. Data::Query trims its answers, so the blank does not
  // reach a reader.
  EXPECT_EQ(StatusFile(),
            "Tarnwick running=No \r\n"
            "Tarnwick last login date=08-15-2004\r\n"
            "Tarnwick last login time=17:03:15\r\n"
            "Tarnwick path=C:\\Prog\\scan.EXE\r\n");
  EXPECT_EQ(StatusLog(), std::vector<std::string>{"Unregistered application [Tarnwick]"});
}

TEST_F(RegistrationTest, ReadersAnswerTheEntryAndLogIt) {
  StartAccess(
      "Tarnwick last login date=08-15-2004\r\n"
      "Tarnwick last login time=17:03:15\r\n"
      "Tarnwick path=C:\\Prog\\scan.EXE\r\n"
      "Tarnwick ID = indexer \r\n");
  struct Case {
    std::string (*read)(std::string);
    std::string app;
    std::string value;
    std::string line;
  };
  const Case cases[] = {
      {STATUS::LastRunDate, "Tarnwick", "08-15-2004",
       "Application [Tarnwick]'s run date determined to be [08-15-2004]"},
      {STATUS::LastRunTime, "Tarnwick", "17:03:15",
       "Application [Tarnwick]'s run time determined to be [17:03:15]"},
      {STATUS::LastRunPath, "Tarnwick", "C:\\Prog\\scan.EXE",
       "Application [Tarnwick]'s run path determined to be [C:\\Prog\\scan.EXE]"},
      {STATUS::LastRunPath, "Never", "", "Application [Never]'s run path determined to be []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    STATUS::RotateStatusLog(false);
    EXPECT_EQ(c.read(c.app), c.value);
    // Only the last line is compared, because the first reader called also logs the locating of
    // the databank.
    EXPECT_EQ(StatusLog().back(), c.line);
  }
  STATUS::RotateStatusLog(false);
  // The databank line is "Tarnwick ID = indexer " with blanks around the equals sign and at the
  // end; they neither hide the entry nor show in the answer.
  EXPECT_EQ(STATUS::RetrieveInfo("Tarnwick", "ID"), "indexer");
  EXPECT_EQ(STATUS::RetrieveInfo("Tarnwick", "Author"), "");
  const std::vector<std::string> expected = {
      "Retrieved additional information (ID) for [Tarnwick]: [indexer]",
      "Retrieved additional information (Author) for [Tarnwick]: []",
  };
  EXPECT_EQ(StatusLog(), expected);
}

TEST_F(RegistrationTest, ABlankInformationValueRemovesTheEntry) {
  StartAccess("Tarnwick ID=old\r\nOther=1\r\n");
  // Three blanks count as no value: the whole line goes, instead of staying behind as "Tarnwick
  // ID=".
  STATUS::RegisterInfo("Tarnwick", "ID", "   ");
  EXPECT_EQ(StatusFile(), "Other=1\r\n");
}

// Root writes into read-only folders, so the unwritable places are ones that no
// user can write: a path through a regular file, and a folder where the databank
// file should be. A read-only folder is added for other users.
TEST_F(RegistrationTest, RegistrationGivesUpOnADatabankThatCannotBeWritten) {
  struct Case {
    std::string name;
    std::string statusPath;
    bool logOn;
  };
  std::vector<Case> cases = {
      {"path through a regular file", "C:\\Blocker\\STATUS", true},
      {"folder in the place of the file", "C:\\Temp\\Folder", true},
      {"STATUS log off", "C:\\Blocker\\STATUS", false},
  };
  tree.Write("C:\\Blocker", "a file, not a folder");
  std::filesystem::create_directories(tree.Host("C:\\Temp\\Folder"));
  std::filesystem::create_directories(tree.Host("C:\\Locked"));
  if (::geteuid() != 0) {
    ::chmod(tree.Host("C:\\Locked").c_str(), 0555);
    cases.push_back({"read-only folder", "C:\\Locked\\STATUS", true});
  }
  const std::string gaveUp = "Gave up registering [Tarnwick] after " +
                             std::to_string(STATUS::detail::kRegisterAttempts) +
                             " attempts: the STATUS databank [";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the path located in the round before, so that the locator written below is read. It
    // also turns the log off, which the case with logOn false depends on.
    ResetModules();
    // A round with the log off does not rotate it, so lines of earlier rounds would be counted as
    // its own.
    std::filesystem::remove(tree.Host("C:\\Prog\\STATUS.log"));
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=" + c.statusPath + "\r\n");
    if (c.logOn) STATUS::RotateStatusLog(false);
    const std::string message = gaveUp + c.statusPath + "] cannot be written. Going on unregistered.";
    ::testing::internal::CaptureStderr();
    STATUS::RegisterApplication("Tarnwick");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZEL STATUS subsystem: " + message + "\n");
    EXPECT_EQ(LogCount(message), 1u);
    const size_t attemptLines = c.logOn ? STATUS::detail::kRegisterAttempts : 0;
    EXPECT_EQ(LogCount("Registered application [Tarnwick] at [C:\\Prog\\scan.EXE]"), attemptLines);
    // The retry line stands between two attempts, so 3 attempts would give 2 of them. With the log
    // off the count is a plain 0, since 0 - 1 in size_t would wrap to a huge number.
    EXPECT_EQ(LogCount("Registration was unsuccesfull []. Retrying..."), c.logOn ? attemptLines - 1 : 0);
  }
  ::chmod(tree.Host("C:\\Locked").c_str(), 0755);
}

}  // namespace
