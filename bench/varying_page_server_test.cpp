/*
 * Tests the page server's delays and its connection handling. The delay test calls the drawing
 * function directly; the others start a real server on a loopback port and speak raw HTTP to it
 * through a small socket client. Responses are compared byte for byte with text built here, so
 * header order and the presence of a Connection line count too.
 */
#include "bench/varying_page_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "bench/bench_pages.h"

namespace bench_support {
namespace {

TEST(DrawnDelayTest, DelaysSpreadFromZeroToTwiceTheMean) {
  const int32_t pages = 2000;
  for (int32_t mean : {0, 1, 20, 40}) {
    SCOPED_TRACE("mean " + std::to_string(mean) + " ms");
    // Both extremes start at the opposite end of the range, so reaching 0 and twice the mean takes
    // delays that were really drawn. At mean 40 there are 81 possible values, about 25 pages for
    // each.
    int32_t least = mean * 2;
    int32_t most = 0;
    int64_t sum = 0;
    for (int32_t index = 1; index <= pages; ++index) {
      const int32_t delay = DrawnDelayMillis(index, mean);
      ASSERT_EQ(delay, DrawnDelayMillis(index, mean)) << "page " << index;
      least = std::min(least, delay);
      most = std::max(most, delay);
      sum += delay;
    }
    EXPECT_EQ(least, 0);
    EXPECT_EQ(most, 2 * mean);
    // The tolerance is a tenth of the mean: for mean 20 the average must lie from 18 to 22, and
    // for mean 0 it must be exactly 0.
    EXPECT_NEAR(static_cast<double>(sum) / pages, mean, mean * 0.1);
  }
}

// A client of the server over one connection, reading each response by its length.
class Client {
 public:
  explicit Client(const std::string& origin) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is whatever follows the last colon of the origin; the earlier colon belongs to the
    // scheme.
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1))));
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(socket_); }
  bool connected() const { return connected_; }

  // The whole response to the request, head and body; empty when the connection closed.
  std::string Ask(const std::string& request) {
    if (::send(socket_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return {};
    size_t headEnd = std::string::npos;
    // Looks at what is already buffered before reading, since an earlier read may have brought in
    // part of this response.
    while ((headEnd = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!Receive()) return {};
    }
    const size_t lengthAt = received_.find("Content-Length: ");
    // A match beyond the head would be page content, not a header.
    if (lengthAt == std::string::npos || lengthAt > headEnd) return {};
    // The number starts 16 characters on, past the header's name, colon and space, and the 4 are
    // the blank line's bytes. With a head of 76 bytes and a length of 100, the response is 180
    // bytes.
    const size_t whole = headEnd + 4 + std::stoul(received_.substr(lengthAt + 16));
    while (received_.size() < whole) {
      if (!Receive()) return {};
    }
    std::string response = received_.substr(0, whole);
    received_.erase(0, whole);
    return response;
  }
  // True when the server closed the connection.
  bool Closed() { return !Receive(); }

 private:
  // Blocks until bytes arrive. False covers both an orderly close and a socket error.
  bool Receive() {
    char chunk[4096];
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got > 0) received_.append(chunk, static_cast<size_t>(got));
    return got > 0;
  }

  int socket_ = -1;
  bool connected_ = false;
  std::string received_;
};

// Extra headers must bring their own line ends, because the last line end here forms the blank
// line that closes the head.
std::string Get(const std::string& path, const std::string& version, const std::string& headers = "") {
  return "GET " + path + " " + version + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

std::string Ok(int32_t index, int64_t size, const std::string& connection = "") {
  const std::string body = PageBytes(index, size);
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + connection + "\r\n" + body;
}

TEST(VaryingPageServerTest, ServesPagesOnAKeptConnectionUntilTheClientCloses) {
  VaryingPageServer server;
  ASSERT_TRUE(server.Start());
  Client client(server.Origin());
  ASSERT_TRUE(client.connected());
  struct Case {
    std::string request;
    std::string response;
  };
  const Case cases[] = {
      {Get(PagePath(3, 10 * 1024, 1), "HTTP/1.1"), Ok(3, 10 * 1024)},
      {Get(PagePath(4, 100, 0), "HTTP/1.1"), Ok(4, 100)},
      {Get("/nothing", "HTTP/1.1"),
       "HTTP/1.1 404 Not Found\r\nContent-Type: application/octet-stream\r\nContent-Length: 0\r\n\r\n"},
      {Get(PagePath(5, 10, 0), "HTTP/1.1", "Connection: close\r\n"), Ok(5, 10, "Connection: close\r\n")},
  };
  // All four requests share one connection, so an early close would make the next answer come back
  // empty. The 404 must keep it open as well; the last request asks for the close.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(client.Ask(c.request), c.response);
  }
  EXPECT_TRUE(client.Closed());
  // The 404 is not counted as a page.
  EXPECT_EQ(server.PagesServed(), 3);
}

TEST(VaryingPageServerTest, AnOldClientKeepsItsConnectionOnlyWhenItAsks) {
  VaryingPageServer server;
  ASSERT_TRUE(server.Start());
  Client keeping(server.Origin());
  ASSERT_TRUE(keeping.connected());
  const std::string kept = Get(PagePath(1, 50, 0), "HTTP/1.0", "Connection: Keep-Alive\r\n");
  EXPECT_EQ(keeping.Ask(kept), Ok(1, 50));
  // The second answer proves that the connection stayed open after the first.
  EXPECT_EQ(keeping.Ask(kept), Ok(1, 50));
  Client closing(server.Origin());
  ASSERT_TRUE(closing.connected());
  EXPECT_EQ(closing.Ask(Get(PagePath(2, 50, 0), "HTTP/1.0")), Ok(2, 50, "Connection: close\r\n"));
  EXPECT_TRUE(closing.Closed());
}

}  // namespace
}  // namespace bench_support
