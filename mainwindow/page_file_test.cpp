/*
 * Plants hidden files beside the pages of a temporary program directory, runs one scan over them
 * and checks which are gone. The names carry a process id, so the test makes one child that has
 * ended and one that keeps running, and takes its own id as a third. Each case pairs a name with
 * the way it is planted and whether the scan should remove it. All cases are planted before the
 * scan, so a single run judges them together.
 */
#include "mainwindow/page_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "mainwindow/indexer.h"
#include "mainwindow/test_fixture.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t DeadProcess() {
  pid_t child = ::fork();
  // _exit leaves at once, without running the exit handlers or flushing the buffers the child
  // copied from the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child is reaped by now, so its id names no process, not even a zombie.
  return child;
}

class PageLeftoversTest : public testing_support::IndexerTest {
 protected:
  ~PageLeftoversTest() override {
    // The child sleeps in pause until it is killed; waiting for it afterwards leaves no zombie.
    if (live_ > 0) {
      ::kill(live_, SIGKILL);
      ::waitpid(live_, nullptr, 0);
    }
  }
  // The id of a process that keeps running until the test ends.
  pid_t LiveProcess() {
    if (live_ <= 0) {
      live_ = ::fork();
      if (live_ == 0) {
        ::pause();
        ::_exit(0);
      }
    }
    return live_;
  }

 private:
  pid_t live_ = -1;
};

// What a killed scan left beside its pages goes at the next scan; a live scan's files,
// and anything that is not a regular file of this user, stay.
TEST_F(PageLeftoversTest, TheNextScanRemovesOnlyWhatDeadScansLeft) {
  const std::string dead = std::to_string(DeadProcess());
  const std::string live = std::to_string(LiveProcess());
  const std::string self = std::to_string(::getpid());
  auto file = [&](const std::string& name) { tree.Write("C:\\Prog\\" + name, "part of a page"); };
  struct Case {
    std::string name;
    std::function<void(const std::string&)> plant;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".Web1.html.part." + dead + ".1", file, true},
      {".Web2.html.page." + dead + ".7", file, true},
      {".web3.HTML.part." + dead + ".2", file, true},
      {".Web4.html.part." + live + ".1", file, false},
      {".Web5.html.part." + self + ".1", file, false},
      {".Web6.html.part." + dead + ".1",
       [&](const std::string& name) { fs::create_directory(tree.Host("C:\\Prog\\" + name)); }, false},
      {".Web7.html.part." + dead + ".1",
       [&](const std::string& name) {
         fs::create_symlink(tree.Host("C:\\Prog\\target"), tree.Host("C:\\Prog\\" + name));
       },
       false},
      {".Web8.html.body." + dead + ".1", file, false},
      {".Web9.html.part." + dead, file, false},
      {".Notes.html.part." + dead + ".1", file, false},
      {".Web10.html.part." + dead + ".1",
       [&](const std::string& name) {
         file(name);
         // Only root can give a file away: run as root, the file gets another owner and must stay,
         // else it remains this user's own and must go.
         if (::geteuid() == 0) ::chown(tree.Host("C:\\Prog\\" + name).c_str(), 65534, 65534);
       },
       ::geteuid() != 0},
  };
  tree.Write("C:\\Prog\\target", "kept");
  for (const Case& c : cases) c.plant(c.name);
  Window::Indexer indexer(window, fetcher);
  indexer.Load();
  indexer.Scan();
  for (const Case& c : cases) {
    // symlink_status looks at the link itself, so the link's case does not depend on its target.
    EXPECT_EQ(fs::exists(fs::symlink_status(tree.Host("C:\\Prog\\" + c.name))), !c.removed) << c.name;
  }
  EXPECT_EQ(tree.Read("C:\\Prog\\target"), "kept");
}

}  // namespace
