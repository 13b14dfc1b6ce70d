#include "databank/file_memo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "databank/data.h"
#include "databank/lines.h"
#include "databank/state.h"
#include "databank/test_fixture.h"
#include "platform/files.h"

namespace {

// The copy of a file stands in for reads of it: every answer must be the file's own.
class FileMemoTest : public testing_support::DataTest {
 protected:
  FileMemoTest() {
    StartAccess();
    Data::ClearAllCaches();
  }

  bool HasCopy(const std::string& winPath) {
    auto info = platform::StatFile(winPath);
    return info && Data::detail::state().memos.Current(*info) != nullptr;
  }

  // Writes the file anew in place, its modification time then set to the old one plus
  // nanosecondsLater: 0 gives a change that no stamp shows.
  void Rewrite(const std::string& winPath, const std::string& content, long nanosecondsLater) {
    std::string host = tree.Host(winPath);
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    tree.Write(winPath, content);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + nanosecondsLater) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  }

  // The answer of reading the file line by line.
  std::string ValueInFile(const std::string& winPath, const std::string& key) {
    std::string value;
    bool found = false;
    Data::detail::KeyMatcher matcher(key);
    Data::detail::ForEachLine(tree.Read(winPath), [&](std::string_view line, int64_t) {
      if (!matcher.Matches(line)) return true;
      value = Data::detail::ValueView(line);
      found = true;
      return false;
    });
    return found ? value : "";
  }
};

TEST_F(FileMemoTest, AnswersAsTheFileDoes) {
  tree.Write("C:\\Prog\\db", "comment\r\n=x\r\n a = 1 \r\nA=2\r\nb==3\r\n b c =4\r\nempty=\r\nlast=5");
  Data::SetNoCache(true);  // every Query asks the file, or its copy
  const char* keys[] = {"a", "A", " a", "b", "b c", "c", "last", "LAST ", "comment", "x", "=x"};
  StartIoLog();
  for (int round = 0; round < 3; ++round) {
    for (const char* key : keys) EXPECT_EQ(Data::Query("db", key), ValueInFile("C:\\Prog\\db", key)) << key;
  }
  EXPECT_TRUE(HasCopy("C:\\Prog\\db"));
  // The copy's answers are logged as a read's: on the channel the read would take.
  std::vector<std::string> log = IoLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Database db serial 1 Query [=x] ==>> []");
}

TEST_F(FileMemoTest, FollowsThisProcesssAppends) {
  tree.Write("C:\\Prog\\db", "x=0");  // no line end after the last line
  Data::Query("db", "x");
  Data::Query("db", "y");  // the second read of the unchanged file takes a copy
  ASSERT_TRUE(HasCopy("C:\\Prog\\db"));
  for (int i = 1; i <= 30; ++i) {
    std::string key = "k" + std::to_string(i);
    Data::Set("db", key, "v" + std::to_string(i));
    SCOPED_TRACE(key);
    EXPECT_EQ(Data::Query("db", key), "v" + std::to_string(i));
    EXPECT_EQ(Data::Query("db", "x"), "0");
    std::string content = tree.Read("C:\\Prog\\db");
    EXPECT_EQ(Data::NumberOfLines("db"), i + 1) << content;
  }
  EXPECT_TRUE(HasCopy("C:\\Prog\\db"));
  // An in-place write drops the copy; answers stay the file's.
  Data::Set("db", "k7", "w7");
  EXPECT_FALSE(HasCopy("C:\\Prog\\db"));
  EXPECT_EQ(Data::Query("db", "k7"), "w7");
  EXPECT_EQ(Data::Query("db", "k8"), "v8");
}

TEST_F(FileMemoTest, AnotherProgramsChangeIsRead) {
  tree.Write("C:\\Prog\\db", "a=1\r\nb=2\r\n");
  Data::SetNoCache(true);
  EXPECT_EQ(Data::Query("db", "a"), "1");
  EXPECT_EQ(Data::Query("db", "b"), "2");
  ASSERT_TRUE(HasCopy("C:\\Prog\\db"));
  // Same length, another modification time (to the nanosecond): the copy is not used.
  Rewrite("C:\\Prog\\db", "a=3\r\nb=4\r\n", /*nanosecondsLater=*/1);
  EXPECT_EQ(Data::Query("db", "a"), "3");
  EXPECT_EQ(Data::Query("db", "b"), "4");
}

// A change that keeps even the nanoseconds of the stamp is seen only by a caller that
// asks for a fresh read.
TEST_F(FileMemoTest, DropCachedDatabankMakesTheNextQueryReadTheFile) {
  tree.Write("C:\\Prog\\db", "a=1\r\nb=2\r\n");
  Data::SetNoCache(true);
  Data::Query("db", "a");
  Data::Query("db", "b");
  ASSERT_TRUE(HasCopy("C:\\Prog\\db"));
  Rewrite("C:\\Prog\\db", "a=3\r\nb=4\r\n", /*nanosecondsLater=*/0);
  Data::DropCachedDatabank("a");
  EXPECT_EQ(Data::Query("db", "a"), "3");
}

TEST_F(FileMemoTest, ClearAllCachesDropsTheCopies) {
  tree.Write("C:\\Prog\\db", "a=1\r\nb=2\r\n");
  Data::Query("db", "a");
  Data::Query("db", "b");
  ASSERT_TRUE(HasCopy("C:\\Prog\\db"));
  Data::ClearAllCaches();
  EXPECT_FALSE(HasCopy("C:\\Prog\\db"));
}

}  // namespace
