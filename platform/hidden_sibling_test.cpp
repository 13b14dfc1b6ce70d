// The names of hidden files beside a file: they carry the id of the process that made
// them, by which a later scan tells a dead process's leftovers from a live one's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"

namespace {

// The process id in "<folder>/.<name>.<purpose>.<pid>.<n>".
std::string PidIn(const std::string& hidden) {
  std::string rest = hidden.substr(0, hidden.rfind('.'));
  return rest.substr(rest.rfind('.') + 1);
}

TEST(HiddenSiblingPathTest, AForkedChildNamesItsFilesWithItsOwnProcessId) {
  ASSERT_EQ(PidIn(platform::HiddenSiblingPath("/d/Web1.html", "part")), std::to_string(::getpid()));
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    std::string line =
        PidIn(platform::HiddenSiblingPath("/d/Web1.html", "part")) + " " + std::to_string(::getpid());
    ssize_t written = ::write(fds[1], line.data(), line.size());
    ::_exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  char buffer[64] = {};
  ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_GT(got, 0);
  std::string line(buffer, static_cast<size_t>(got));
  std::string named = line.substr(0, line.find(' '));
  EXPECT_EQ(named, line.substr(line.find(' ') + 1)) << line;
  EXPECT_EQ(named, std::to_string(child));
  EXPECT_EQ(PidIn(platform::HiddenSiblingPath("/d/Web1.html", "part")), std::to_string(::getpid()));
}

}  // namespace
