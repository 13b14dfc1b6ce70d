#include "databank/swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "databank/data.h"
#include "databank/test_fixture.h"
#include "platform/write_failures.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Data::detail::SwapPathFor;

class SwapTest : public testing_support::DataTest {
 protected:
  // Fake time: the waits for a swap file pass in no real time.
  SwapTest() {
    tree.host().UseFakeTime();
    StartAccess();
  }

  // Makes the swap file as another writer does, optionally holding its lock as a
  // rewrite of ours does, and removes it once the code has waited the given time.
  void HoldSwap(const std::string& winPath, bool locked, double seconds) {
    std::string host = tree.Host(winPath);
    std::ofstream(host) << "content";
    // A lock of another open file shuts out this process's own probes as well.
    int fd = ::open(host.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    if (locked) {
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    }
    tree.host().At(Elapsed() + seconds, [host, fd] {
      ::unlink(host.c_str());
      ::close(fd);
    });
  }

  double Elapsed() { return tree.host().ElapsedSeconds(); }

  bool LogHas(const std::string& fragment) const {
    for (const std::string& line : IoLog()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SwapTest, SwapNamesFollowFolderAndStoredFileName) {
  tree.Write("C:\\Prog\\Data\\STATUS", "");
  tree.Write("C:\\FileLoc", "x=1\r\n");
  tree.Write("C:\\Prog\\Settings", "");
  struct Case {
    const char* databank;
    const char* swap;
  };
  const Case cases[] = {
      {"C:\\Prog\\Data\\STATUS", "C:\\Temp\\DSP.Data.STATUS.TMP"},
      {"C:\\prog\\data\\status", "C:\\Temp\\DSP.data.STATUS.TMP"},
      {"C:\\FileLoc", "C:\\Temp\\DSP.Root.FileLoc.TMP"},
      {"c:\\fileloc", "C:\\Temp\\DSP.Root.FileLoc.TMP"},
      {"settings", "C:\\Temp\\DSP.Root.Settings.TMP"},
      {"missing", "C:\\Temp\\DSP.Root..TMP"},
      {"D:\\x", "C:\\Temp\\DSP.Root..TMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(SwapPathFor(c.databank), c.swap) << c.databank;
}

TEST_F(SwapTest, FreeNameIsReturnedAtOnce) {
  tree.Write("C:\\Prog\\db", "k=1\r\n");
  StartIoLog();
  EXPECT_EQ(Data::AllocateSwap("db"), "C:\\Temp\\DSP.Root.db.TMP");
  std::vector<std::string> expected = {"Database [db] ==>> allocated swap [C:\\Temp\\DSP.Root.db.TMP]"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SwapTest, WaitsForAnotherProgramsSwapFile) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "held by one of our processes" : "plain swap file of another program");
    tree.Write("C:\\Prog\\db", "k=1\r\n");
    StartIoLog();
    HoldSwap("C:\\Temp\\DSP.Root.db.TMP", locked, 3.0);
    double start = Elapsed();
    Data::Set("db", "k", "a longer value");
    // Until the file went, and not into the grace period of a stale one.
    EXPECT_GE(Elapsed() - start, 3.0);
    EXPECT_LT(Elapsed() - start, 6.5);
    EXPECT_TRUE(LogHas("!!! Swap conflict [C:\\Temp\\DSP.Root.db.TMP] Waiting..."));
    EXPECT_FALSE(LogHas("TIMEOUT"));
    EXPECT_EQ(tree.Read("C:\\Prog\\db"), "k=a longer value\r\n");
  }
}

TEST_F(SwapTest, StaleSwapIsMovedAsideWhileTheDatabankExists) {
  tree.Write("C:\\Prog\\db", "k=1\r\n");
  tree.Write("C:\\Temp\\DSP.Root.db.TMP", "k=old copy\r\n");
  double start = Elapsed();
  Data::Set("db", "k", "a longer value");
  EXPECT_GT(Elapsed() - start, 7.0);
  EXPECT_TRUE(
      LogHas("!!! Swap conflict [C:\\Temp\\DSP.Root.db.TMP] TIMEOUT. File moved to [C:\\Temp\\DSP.Root.db."));
  EXPECT_FALSE(LogHas("File removed."));
  EXPECT_EQ(tree.Read("C:\\Prog\\db"), "k=a longer value\r\n");
  int recovered = 0;
  for (const auto& entry : fs::directory_iterator(tree.Host("C:\\Temp"))) {
    std::string name = entry.path().filename().string();
    if (name.rfind("DSP.Root.db.", 0) == 0 && name.find(".recovered") != std::string::npos) {
      ++recovered;
      EXPECT_EQ(tree.Read("C:\\Temp\\" + name), "k=old copy\r\n");
    }
  }
  EXPECT_EQ(recovered, 1);
  EXPECT_FALSE(tree.Exists("C:\\Temp\\DSP.Root.db.TMP"));
}

// A writer of the suite renamed a databank to its swap name and died there. Swap names
// are shared by databanks of equal folder and file names, so the stale swap goes back
// only to the databank it came from, and only when its origin is known.
TEST_F(SwapTest, StaleSwapGoesBackOnlyToTheDatabankItCameFrom) {
  struct Case {
    const char* name;
    const char* databank;  // as the dead writer named it; its swap name is DSP.Root.Settings.TMP
    const char* path;
    bool marked;  // the writer took its swap name through AllocateSwap, which records the origin
    const char* settingsAfter;
    const char* originAfter;
    bool movedAside;
    const char* logged;
  };
  const Case cases[] = {
      {"origin unknown", "C:\\Settings", "C:\\Settings", false, "k=v\r\n", "", true,
       "TIMEOUT. File moved to [C:\\Temp\\DSP.Root.Settings."},
      {"from this databank", "Settings", "C:\\Prog\\Settings", true, "keep=1\r\nk=v\r\n", "keep=1\r\nk=v\r\n",
       false, "TIMEOUT. File restored to [C:\\Prog\\Settings]."},
      {"from another program's databank", "C:\\Settings", "C:\\Settings", true, "k=v\r\n", "keep=1\r\n",
       false, "TIMEOUT. File restored to [C:\\Settings]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartIoLog();
    tree.Write(c.path, "keep=1\r\n");
    if (c.marked) {
      EXPECT_EQ(Data::AllocateSwap(c.databank), "C:\\Temp\\DSP.Root.Settings.TMP");
    }
    fs::rename(tree.Host(c.path), tree.Host("C:\\Temp\\DSP.Root.Settings.TMP"));
    Data::Set("Settings", "k", "v");
    EXPECT_EQ(tree.Read("C:\\Prog\\Settings"), c.settingsAfter);
    EXPECT_EQ(tree.Read(c.path), c.originAfter);
    EXPECT_TRUE(LogHas(c.logged)) << ::testing::PrintToString(IoLog());
    EXPECT_FALSE(LogHas("File removed."));
    EXPECT_FALSE(tree.Exists("C:\\Temp\\DSP.Root.Settings.TMP"));
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(tree.Host("C:\\Temp"))) {
      if (entry.path().extension() != ".recovered") continue;
      aside.push_back(tree.Read("C:\\Temp\\" + entry.path().filename().string()));
      fs::remove(entry.path());
    }
    EXPECT_EQ(aside, c.movedAside ? std::vector<std::string>{"keep=1\r\n"} : std::vector<std::string>{});
    for (const char* path : {"C:\\Prog\\Settings", "C:\\Settings"}) fs::remove(tree.Host(path));
    Data::ResetModuleState();
    Data::InitDatabankAccess();
  }
}

// Anything at a swap path but a regular file of this user is a name that cannot be
// cleared: it is never followed, opened or removed; the writer gives up at the bound of
// its wait with one log line and writes nothing.
TEST_F(SwapTest, AnOddObjectAtTheSwapPathStopsTheWriteWithOneLine) {
  tree.host().vars["ZEL_LOCK_TIMEOUT"] = "1";
  const std::string swap = tree.Host("C:\\Temp\\DSP.Root.db.TMP");
  const std::string victim = tree.Host("C:\\Temp\\victim");
  struct Case {
    const char* name;
    std::function<bool()> plant;
    fs::file_type type;
  };
  const Case cases[] = {
      {"symlink to a file", [&] { return ::symlink(victim.c_str(), swap.c_str()) == 0; },
       fs::file_type::symlink},
      {"dangling symlink", [&] { return ::symlink((victim + ".gone").c_str(), swap.c_str()) == 0; },
       fs::file_type::symlink},
      {"FIFO", [&] { return ::mkfifo(swap.c_str(), 0600) == 0; }, fs::file_type::fifo},
      {"directory", [&] { return fs::create_directory(swap); }, fs::file_type::directory},
      {"file of another user",
       [&] {
         tree.Write("C:\\Temp\\DSP.Root.db.TMP", "k=other\r\n");
         return ::chown(swap.c_str(), 65534, 65534) == 0;
       },
       fs::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "file of another user" && ::geteuid() != 0) {
      std::printf("skipped: %s needs root to plant\n", c.name);
      continue;
    }
    tree.Write("C:\\Prog\\db", "k=1\r\n");
    tree.Write("C:\\Temp\\victim", "victim\r\n");
    StartIoLog();
    ASSERT_TRUE(c.plant());
    std::optional<int> status = testing_support::RunForked(
        [] {
          platform::ClearWriteFailure();
          Data::Set("db", "k", "a longer value");
          return platform::WriteFailure() ? 1 : 0;
        },
        60);
    ASSERT_TRUE(status.has_value()) << "the write hung";
    EXPECT_EQ(*status, 1) << "the failure was not recorded";
    EXPECT_EQ(tree.Read("C:\\Prog\\db"), "k=1\r\n");
    EXPECT_EQ(tree.Read("C:\\Temp\\victim"), "victim\r\n");
    EXPECT_EQ(fs::symlink_status(swap).type(), c.type) << "the object at the swap path was changed";
    int timeouts = 0;
    for (const std::string& line : IoLog()) timeouts += line.find("TIMEOUT") != std::string::npos ? 1 : 0;
    EXPECT_EQ(timeouts, 1) << ::testing::PrintToString(IoLog());
    EXPECT_TRUE(
        LogHas("!!! Swap conflict [C:\\Temp\\DSP.Root.db.TMP] TIMEOUT. Not a file of this user. "
               "Nothing written."));
    fs::remove_all(swap);
  }
}

}  // namespace
