#include "databank/swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "databank/data.h"
#include "databank/test_fixture.h"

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
  double start = Elapsed();
  Data::Set("C:\\Prog\\Data\\db", "k", "");
  EXPECT_GT(Elapsed() - start, 7.0);
  EXPECT_EQ(tree.Read("C:\\Prog\\Data\\db"), "keep=1\r\n");
  EXPECT_FALSE(tree.Exists("C:\\Temp\\DSP.Data.db.TMP"));
}

}  // namespace
