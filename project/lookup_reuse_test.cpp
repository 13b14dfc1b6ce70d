/*
 * Checks how long a LookupReuse scope may go on giving an answer after another program has changed
 * the file behind it. Each test makes a first lookup, changes a locator or the local ID, and looks
 * up again with the elapsed clock set by hand, so age is exact and no test waits. Inside the bound
 * the old answer is expected, from the bound on the new one. Changes made through Org, lookups
 * outside a scope, and the logs or a disabled cache must end the reuse at once.
 */
#include "project/lookup_reuse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "databank/data.h"
#include "project/org.h"
#include "project/test_fixture.h"
#include "status/status.h"

namespace {

using testing_support::kMarkers;
using testing_support::OrgTest;

// A quarter and the start time below are exact in binary, so 50.25 - 50 gives exactly 0.25 and the
// cases at the bound do not hang on rounding.
constexpr double kMaxAge = 0.25;
constexpr double kStart = 50;

class LookupReuseTest : public OrgTest {
 protected:
  LookupReuseTest() { tree.host().elapsed = kStart; }
  // Counts from kStart and not from the last call, so Age(0) sets the clock back.
  void Age(double seconds) { tree.host().elapsed = kStart + seconds; }
};

struct Switch {
  const char* name;
  // A function, so that a case can throw the switch after ResetModules.
  std::function<void()> turnOn;
};

// The switches under which every lookup of a databank path is made: the IO log keeps
// each, and with the cache off each reads the file.
std::vector<Switch> EveryLookupSwitches() {
  return {{"IO log on", [] { Data::ClearIoLog(false); }}, {"cache off", [] { Data::SetNoCache(true); }}};
}

// ... and those under which every read of the local ID is made: the STATUS log keeps
// each too.
std::vector<Switch> EveryLocalIdSwitches() {
  std::vector<Switch> switches = EveryLookupSwitches();
  switches.push_back({"STATUS log on", [] { STATUS::RotateStatusLog(false); }});
  return switches;
}

TEST_F(LookupReuseTest, AnotherProgramsLocatorChangeIsSeenOnceTheCheckIsAsOldAsTheBound) {
  struct Case {
    const char* what;
    const char* file;  // the locator another program changes
    std::string content;
    double age;            // seconds since the first lookup
    const char* expected;  // the path given after the change
  };
  const std::string machine = "Temporary path=C:\\Temp\r\nTarnwick databanks=";
  // An answer is reused while its age is less than the bound: 0.2475 still gives the old path,
  // while 0.25 is no longer less and has the locators checked again.
  const Case cases[] = {
      {"project locator, young", "C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Elsewhere\\URL list\r\n",
       kMaxAge * 0.99, "C:\\Start\\URL list"},
      {"project locator, as old as the bound", "C:\\Prog\\Databank.loc",
       kMarkers + "URL list=C:\\Elsewhere\\URL list\r\n", kMaxAge, "C:\\Elsewhere\\URL list"},
      {"machine locator, young", "C:\\FileLoc", machine + "C:\\Other\\Databank.loc\r\n", 0,
       "C:\\Start\\URL list"},
      {"machine locator, as old as the bound", "C:\\FileLoc", machine + "C:\\Other\\Databank.loc\r\n",
       kMaxAge, "C:\\Other\\URL list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModules();
    StartAccess();
    Org::SetBaseDirectory();
    // The case before may have left the clock at the bound.
    Age(0);
    tree.Write("C:\\Other\\Databank.loc", kMarkers + "URL list=C:\\Other\\URL list\r\n");
    tree.Write("C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Start\\URL list\r\n");
    tree.Write("C:\\FileLoc", machine + "C:\\Prog\\Databank.loc\r\n");
    // Opened before the first lookup and closed at the end of each round, so no case inherits the
    // scope of another.
    Org::LookupReuse reuse(kMaxAge);
    ASSERT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Start\\URL list");
    tree.Write(c.file, c.content);
    Age(c.age);
    EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), c.expected);
  }
}

TEST_F(LookupReuseTest, ALocatorChangeSeenAtOnce) {
  struct Case {
    const char* what;
    std::function<void(testing_support::TempTree&)> change;
    const char* expected;
  };
  // The clock stands still throughout this test, so the age is 0 and cannot be what ends the
  // reuse. In the first case it ends because registering a databank forgets the earlier checks; in
  // the second there is no scope to allow it.
  std::vector<Case> cases = {
      {"re-pointed through Org",
       [](testing_support::TempTree&) { Org::NewProjectDatabank("Tarnwick", "URL list"); },
       "C:\\Prog\\URL list"},
      {"outside the scope", nullptr, "C:\\Elsewhere\\URL list"},
  };
  // The switches follow the two cases above, so case i belongs to switch i - 2, as the loop below
  // counts on.
  for (const Switch& s : EveryLookupSwitches()) cases.push_back({s.name, nullptr, "C:\\Elsewhere\\URL list"});
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    ResetModules();
    StartAccess();
    Org::SetBaseDirectory();
    tree.Write("C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Start\\URL list\r\n");
    // Optional, so that one case can run without a scope while the others hold theirs to the end
    // of the round.
    std::optional<Org::LookupReuse> reuse;
    if (std::string(c.what) != "outside the scope") reuse.emplace(kMaxAge);
    if (i >= 2) EveryLookupSwitches()[i - 2].turnOn();
    ASSERT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), "C:\\Start\\URL list");
    if (c.change) {
      c.change(tree);
    } else {
      tree.Write("C:\\Prog\\Databank.loc", kMarkers + "URL list=C:\\Elsewhere\\URL list\r\n");
    }
    EXPECT_EQ(Org::ProjectDatabankPath("Tarnwick", "URL list"), c.expected);
  }
}

// The local ID that resource addresses hold: read again once the last read is as old
// as the bound, and at every address with a log or the cache off.
TEST_F(LookupReuseTest, AnotherProgramsLocalIdChangeIsSeenOnceTheReadIsAsOldAsTheBound) {
  struct Case {
    const char* what;
    double age;
    int everyLookupSwitch;  // -1: none
    const char* expected;
  };
  std::vector<Case> cases = {
      {"young", kMaxAge * 0.99, -1, "zel://M42/C:\\Prog\\Web2.html"},
      {"as old as the bound", kMaxAge, -1, "zel://M7/C:\\Prog\\Web2.html"},
  };
  const std::vector<Switch> switches = EveryLocalIdSwitches();
  // Age 0 for these, so that the switch alone can explain why the new ID is seen.
  for (int i = 0; i < static_cast<int>(switches.size()); ++i)
    cases.push_back({switches[i].name, 0, i, "zel://M7/C:\\Prog\\Web2.html"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetModules();
    StartAccess("M42");
    // Without this the entries of the case before would still be in the list, and the new ones
    // would not be File1 and File2.
    std::filesystem::remove(tree.Host("C:\\Prog\\Local copies"));
    Org::SetBaseDirectory();
    STATUS::LocateStatusDatabank();
    Age(0);
    if (c.everyLookupSwitch >= 0) switches[c.everyLookupSwitch].turnOn();
    Org::LookupReuse reuse(kMaxAge);
    // Building this address reads the local ID and, unless a switch is on, keeps it in the scope
    // with the time of the read.
    Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web1.html");
    tree.Write(STATUS::statusPath(), "Local ID=M7\r\n");
    Age(c.age);
    Org::AddToProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web2.html");
    const std::string list = Org::ProjectDatabankPath("Tarnwick", "Local copies");
    // An address already stored keeps the ID it was given; the change shows in entries added
    // later.
    EXPECT_EQ(Data::Query(list, "File1"), "zel://M42/C:\\Prog\\Web1.html");
    EXPECT_EQ(Data::Query(list, "File2"), c.expected);
  }
}

}  // namespace
