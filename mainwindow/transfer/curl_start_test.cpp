#include "mainwindow/transfer/curl_start.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include "mainwindow/transfer/fetcher.h"
#include "mainwindow/transfer/test_servers.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

// After libcurl's start without OpenSSL's texts, an https address still opens with a
// TLS handshake, and its failure is told.
TEST(CurlStartTest, AnHttpsFetchStillOpensWithATlsHandshake) {
  ASSERT_TRUE(StartCurl());
  std::atomic<int> firstByte{-1};
  transfer_testing::RawServer server([&](int socket, const std::atomic<bool>&) {
    pollfd ready{socket, POLLIN, 0};
    unsigned char byte = 0;
    if (::poll(&ready, 1, 5000) == 1 && ::recv(socket, &byte, 1, 0) == 1) firstByte = byte;
  });
  testing_support::TempTree tree;
  const std::string folder = tree.Host("C:\\Prog");
  std::filesystem::create_directories(folder);

  FetchOptions options;
  options.connectTimeout = std::chrono::milliseconds(5000);
  options.stallTimeout = std::chrono::seconds(5);
  Fetcher fetcher(options);
  fetcher.Start(1, "https" + server.Url("/page").substr(4), folder + "/Web1.html");
  std::vector<FetchResult> results;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fetcher.Idle() && std::chrono::steady_clock::now() < limit) {
    for (FetchResult& result : fetcher.Poll(50)) results.push_back(std::move(result));
  }
  constexpr int kHandshakeRecord = 0x16;
  EXPECT_EQ(firstByte, kHandshakeRecord);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].ok);
  EXPECT_FALSE(results[0].reason.empty());
}

}  // namespace
}  // namespace transfer
