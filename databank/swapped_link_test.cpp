// A process writes the same databank again and again, and keeps what it learnt about
// where its writes land. A link swapped in between two writes, for the databank's
// folder or for the databank itself, must still be refused where a first write would
// refuse it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "databank/data.h"
#include "databank/test_fixture.h"
#include "platform/write_failures.h"

namespace {

namespace fs = std::filesystem;

std::string ReadHost(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

constexpr char kVictim[] = "Victim=kept\r\n";

class SwappedLinkTest : public testing_support::DataTest {
 protected:
  SwappedLinkTest() {
    StartAccess();
    fs::create_directories(outside);
  }

  // A fresh folder "Sub" in the drive's folder holding the databank "db".
  std::string FreshFolder(bool shared) {
    const std::string folder = tree.driveC() + "/Sub";
    fs::remove_all(folder);
    fs::remove_all(folder + ".old");
    fs::create_directories(folder);
    if (shared) ::chmod(folder.c_str(), 01777);
    std::ofstream(folder + "/db", std::ios::binary) << "First=a\r\n";
    Data::ClearAllCaches();
    return folder;
  }

  const std::string outside = tree.root() + "/outside";
};

constexpr char kDatabank[] = "C:\\Sub\\db";

// Each write is made twice, with a different value each time.
struct Write {
  const char* name;
  std::function<void(const std::string& value, const std::string& databank)> run;
};

const Write kWrites[] = {
    {"AppendSerial",
     [](const std::string& value, const std::string& db) { Data::AppendSerial(db, "File", value); }},
    {"Set of a new key",
     [](const std::string& value, const std::string& db) { Data::Set(db, "Key " + value, value); }},
    {"Set of a longer value",
     [](const std::string& value, const std::string& db) {
       Data::Set(db, "First", "a longer value, " + value);
     }},
};

// What is swapped for a link after the first write, and where the link leads.
struct Swap {
  const char* what;
  bool folder;        // the folder is swapped, else the databank file
  bool shared;        // the databank's folder is one that others may write
  bool leadsOutside;  // out of the drive, else to a file beside the databank
};

const Swap kSwaps[] = {
    {"folder linked out of the drive", true, false, true},
    {"file linked out of the drive", false, false, true},
    {"file linked within a shared folder", false, true, false},
};

TEST_F(SwappedLinkTest, LinkSwappedInBetweenTwoWritesIsRefused) {
  for (const Swap& swap : kSwaps) {
    for (const Write& write : kWrites) {
      SCOPED_TRACE(std::string(swap.what) + ", " + write.name);
      const std::string folder = FreshFolder(swap.shared);
      platform::ClearWriteFailure();
      write.run("first", kDatabank);
      ASSERT_FALSE(platform::WriteFailure().has_value()) << *platform::WriteFailure();

      // The link leads to a file of the same name, which a write must leave alone.
      const std::string victimFolder = swap.leadsOutside ? outside : folder;
      const std::string victim = victimFolder + (swap.leadsOutside ? "/db" : "/victim");
      std::ofstream(victim, std::ios::binary | std::ios::trunc) << kVictim;
      if (swap.folder) {
        fs::rename(folder, folder + ".old");
        fs::create_directory_symlink(victimFolder, folder);
      } else {
        fs::rename(folder + "/db", folder + "/db.old");
        fs::create_symlink(victim, folder + "/db");
      }
      platform::ClearWriteFailure();
      write.run("second", kDatabank);
      EXPECT_TRUE(platform::WriteFailure().has_value());
      EXPECT_EQ(ReadHost(victim), kVictim);
      fs::remove(swap.folder ? folder : folder + "/db");
    }
  }
}

// A databank reached through a folder link within the drive is written through: to the
// folder the link leads to now, never to the one it led to before.
TEST_F(SwappedLinkTest, FolderLinkRepointedWithinTheDriveIsWrittenThroughItsNewTarget) {
  const std::string link = tree.driveC() + "/Link";
  const std::string other = tree.driveC() + "/Other";
  for (const Write& write : kWrites) {
    SCOPED_TRACE(write.name);
    const std::string folder = FreshFolder(false);
    fs::remove(link);
    fs::create_directory_symlink(folder, link);
    write.run("first", "C:\\Link\\db");
    const std::string before = ReadHost(folder + "/db");
    fs::remove_all(other);
    fs::create_directories(other);
    std::ofstream(other + "/db", std::ios::binary) << "First=a\r\n";
    fs::remove(link);
    fs::create_directory_symlink(other, link);
    platform::ClearWriteFailure();
    write.run("second", "C:\\Link\\db");
    EXPECT_FALSE(platform::WriteFailure().has_value()) << *platform::WriteFailure();
    EXPECT_EQ(ReadHost(folder + "/db"), before);
    EXPECT_NE(ReadHost(other + "/db").find("second"), std::string::npos) << ReadHost(other + "/db");
  }
}

}  // namespace
