#include "databank/swap.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "databank/data.h"
#include "databank/test_fixture.h"

namespace {

namespace fs = std::filesystem;
using Data::detail::SwapPathFor;

class SwapTest : public testing_support::DataTest {
 protected:
  SwapTest() { StartAccess(); }

  // Starts a child process that makes the swap file, optionally holds its lock as a
  // rewrite of ours does, and removes it after the given time.
  pid_t HoldSwap(const std::string& winPath, bool locked, int milliseconds) {
    std::string host = tree.Host(winPath);
    std::ofstream(host) << "content";
    pid_t child = ::fork();
    if (child == 0) {
      int fd = ::open(host.c_str(), O_RDONLY);
      if (locked) ::flock(fd, LOCK_EX);
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      ::unlink(host.c_str());
      ::_exit(0);
    }
    return child;
  }

  static double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }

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
    pid_t child = HoldSwap("C:\\Temp\\DSP.Root.db.TMP", locked, 3000);
    auto start = std::chrono::steady_clock::now();
    Data::Set("db", "k", "a longer value");
    double waited = Seconds(start);
    ::waitpid(child, nullptr, 0);
    EXPECT_GT(waited, 2.5);
    EXPECT_LT(waited, 6.5);
    EXPECT_TRUE(LogHas("!!! Swap conflict [C:\\Temp\\DSP.Root.db.TMP] Waiting..."));
    EXPECT_FALSE(LogHas("TIMEOUT"));
    EXPECT_EQ(tree.Read("C:\\Prog\\db"), "k=a longer value\r\n");
  }
}

TEST_F(SwapTest, StaleSwapIsMovedAsideWhileTheDatabankExists) {
  tree.Write("C:\\Prog\\db", "k=1\r\n");
  tree.Write("C:\\Temp\\DSP.Root.db.TMP", "k=old copy\r\n");
  auto start = std::chrono::steady_clock::now();
  Data::Set("db", "k", "a longer value");
  EXPECT_GT(Seconds(start), 7.0);
  EXPECT_TRUE(LogHas("!!! Swap conflict [C:\\Temp\\DSP.Root.db.TMP] TIMEOUT. File removed."));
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

TEST_F(SwapTest, StaleSwapBecomesTheMissingDatabankAgain) {
  // A writer renamed the databank to its swap file and died there.
  tree.Write("C:\\Prog\\Data\\db", "keep=1\r\n");
  Data::Set("C:\\Prog\\Data\\db", "k", "1");
  fs::rename(tree.Host("C:\\Prog\\Data\\db"), tree.Host("C:\\Temp\\DSP.Data.db.TMP"));
  auto start = std::chrono::steady_clock::now();
  Data::Set("C:\\Prog\\Data\\db", "k", "");
  EXPECT_GT(Seconds(start), 7.0);
  EXPECT_EQ(tree.Read("C:\\Prog\\Data\\db"), "keep=1\r\n");
  EXPECT_FALSE(tree.Exists("C:\\Temp\\DSP.Data.db.TMP"));
}

}  // namespace
