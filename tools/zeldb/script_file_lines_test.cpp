/*
 * Checks the line reader against the same bytes twice, once from a file that can be read at a
 * position and once from a pipe that cannot, since long lines are put together differently for
 * each. Both ways end in LinesFrom, which collects the lines and notes whether a string took more
 * memory than its line needs. A folder serves as the input whose reads fail.
 */
#include "tools/zeldb/script_file_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_tree.h"

namespace zeldb {
namespace {

// Longer than the reader's block, so that such a line is put together from parts.
const std::string kLong(200'000, 'x');

class ScriptFileLinesTest : public ::testing::Test {
 protected:
  // The lines of a file holding bytes, and whether every line's string is exactly as
  // long as the line.
  std::vector<std::string> LinesOf(const std::string& bytes, bool& exact) {
    const std::string path = tree_.Host("C:\\script.zdb");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is opened for reading.
    std::ofstream(path, std::ios::binary) << bytes;
    platform::File file = platform::File::OpenHost(path, platform::OpenMode::kRead, false);
    return LinesFrom(file, exact);
  }

  // The same bytes through a pipe, which cannot be read at a position.
  std::vector<std::string> PipedLinesOf(const std::string& bytes, bool& exact) {
    // ends[0] is the read end and ends[1] the write end.
    int ends[2];
    if (::pipe(ends) != 0) ADD_FAILURE() << "no pipe";
    // A pipe holds only a limited number of bytes. Writing 200,000 of them on this thread would
    // block before the reader had started, so a second thread writes.
    std::thread writer([&] {
      for (size_t done = 0; done < bytes.size();) {
        // write may take only part of the bytes, so the loop goes on from where it stopped.
        // Closing the end afterwards is what lets the reader see the end of the input.
        const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(ends[1]);
    });
    // Opening the /proc entry gives a descriptor of its own for the pipe, so ends[0] can be closed
    // straight away.
    platform::File file = platform::File::OpenHost("/proc/self/fd/" + std::to_string(ends[0]),
                                                   platform::OpenMode::kRead, false);
    ::close(ends[0]);
    std::vector<std::string> lines = LinesFrom(file, exact);
    // Closed before the join, so that a writer still blocked on a full pipe is not waited for
    // without end.
    file.Close();
    writer.join();
    return lines;
  }

  std::vector<std::string> LinesFrom(platform::File& file, bool& exact) {
    EXPECT_TRUE(file.ok());
    ScriptFileLines reader(file);
    std::vector<std::string> lines;
    exact = true;
    for (;;) {
      std::string line;  // fresh, as the script runner lets each line go
      if (!reader.Next(line)) break;
      // Even an empty string has some built-in room, so a short line may have that capacity;
      // beyond it the capacity must not exceed the line's length.
      exact = exact && line.capacity() <= std::max(line.size(), std::string().capacity());
      lines.push_back(line);
    }
    // Next returns false both at the end and on a failed read; this makes sure it was the end.
    EXPECT_FALSE(reader.failed());
    return lines;
  }

  testing_support::TempTree tree_;
};

TEST_F(ScriptFileLinesTest, HandsOutTheLinesAsGetlineWould) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The last case starts a long line in the middle of a block. With blocks of 65,536 bytes, the
  // 70,000 a's end 4,464 bytes into the second block, and the next line begins after the LF at
  // byte 4,465 and runs on over further blocks.
  const Case cases[] = {
      {"empty file", "", {}},
      {"one line end", "\n", {""}},
      {"short lines", "a\nbc\n\nd", {"a", "bc", "", "d"}},
      {"carriage returns stay", "a\r\nb\r\n", {"a\r", "b\r"}},
      {"long line alone", kLong + "\n", {kLong}},
      {"long line without line end", "a\n" + kLong, {"a", kLong}},
      {"long lines in a row", kLong + "\n" + kLong + "x\nz\n", {kLong, kLong + "x", "z"}},
      {"long line after a block's worth",
       std::string(70'000, 'a') + "\n" + kLong + "\n",
       {std::string(70'000, 'a'), kLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool exact = false;
    EXPECT_EQ(LinesOf(c.bytes, exact), c.lines);
    EXPECT_TRUE(exact) << "a line's string is longer than the line";
    EXPECT_EQ(PipedLinesOf(c.bytes, exact), c.lines) << "through a pipe";
    EXPECT_TRUE(exact) << "a line's string is longer than the line, through a pipe";
  }
}

// A folder opens for reading without error and fails only when it is read, so failed() has to tell
// this apart from an empty file.
TEST_F(ScriptFileLinesTest, AFolderCannotBeRead) {
  platform::File file = platform::File::OpenHost(tree_.Host("C:\\"), platform::OpenMode::kRead, false);
  ASSERT_TRUE(file.ok());
  ScriptFileLines reader(file);
  std::string line;
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace zeldb
