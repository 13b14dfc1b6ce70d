#include "bench/nginx_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pages.h"

namespace bench_support {
namespace {

// nginx started as the bench starts it, from a private folder of the test's own; as
// root, its workers must still read that folder.
class NginxServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/nginx_server_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    server_.reset();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  // nginx serving pages 1 to count of size bytes.
  NginxServer& Serve(int32_t count, int64_t size) {
    server_ = std::make_unique<NginxServer>(folder_);
    std::string problem;
    EXPECT_TRUE(server_->WritePages(count, size, problem)) << problem;
    EXPECT_TRUE(server_->Start(problem)) << problem;
    return *server_;
  }

  std::string folder_;
  std::unique_ptr<NginxServer> server_;
};

struct ServedCase {
  int64_t size;
  std::vector<int32_t> fetched;  // page numbers asked for, in order; past 3 is missing
  int64_t counted;
};

TEST_F(NginxServerTest, SendsTheBenchBytesAndCountsOnlyPagesSentSinceTheReset) {
  const ServedCase cases[] = {
      {10 * 1024, {1, 2, 3}, 3}, {10 * 1024, {2, 2}, 2}, {1, {3}, 1},
      {10 * 1024, {4, 1}, 1},    {64 * 1024, {}, 0},
  };
  for (const ServedCase& served : cases) {
    SCOPED_TRACE("size " + std::to_string(served.size) + ", " + std::to_string(served.fetched.size()) +
                 " fetches, first " + (served.fetched.empty() ? "none" : std::to_string(served.fetched[0])));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    NginxServer& server = Serve(3, served.size);
    httplib::Client client(server.Origin());
    ASSERT_TRUE(client.Get(PagePath(1, served.size, 0)));  // before the reset: not counted
    server.ResetCount();
    for (int32_t page : served.fetched) {
      httplib::Result result = client.Get(PagePath(page, served.size, 0));
      ASSERT_TRUE(result) << "page " << page;
      if (page > 3) {
        EXPECT_EQ(result->status, 404) << "page " << page;
        continue;
      }
      EXPECT_EQ(result->status, 200) << "page " << page;
      EXPECT_EQ(result->body, PageBytes(page, served.size)) << "page " << page;
      EXPECT_EQ(result->get_header_value("Content-Type"), "text/html") << "page " << page;
    }
    EXPECT_EQ(server.PagesServed(), served.counted);
  }
}

}  // namespace
}  // namespace bench_support
