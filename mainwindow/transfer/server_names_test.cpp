/*
 * Checks that ServerNames, which remembers the last plain address it parsed, does not hand that
 * server to an address it does not belong to. A row asks for one address first and then for
 * another on the same object; the second answer must be the second address's own host and port.
 */
#include "mainwindow/transfer/server_names.h"

#include <gtest/gtest.h>

#include <string>

#include "mainwindow/transfer/curl_start.h"

namespace transfer {
namespace {

struct ServerCase {
  const char* before;  // the address whose server was asked last
  std::string url;
  // The port is written out even when the address leaves it to the scheme, 80 or 443; empty when
  // the address does not parse.
  const char* server;
};

// The server must be that of the address itself, whatever was asked before it.
TEST(ServerNamesTest, AnAddressHasItsOwnServerAfterAnyOther) {
  ASSERT_TRUE(StartCurl());
  // Several rows pair addresses that share their first characters: ports 1808 and 18080 are tried
  // in both orders, and example.org against example.org.evil. A port of 99999 is asked twice in a
  // row because a failed parse must not be remembered as an answer.
  const ServerCase cases[] = {
      {"", "http://127.0.0.1:18080/pages/1.html", "127.0.0.1:18080"},
      {"http://127.0.0.1:18080/pages/1.html", "http://127.0.0.1:18080/pages/2.html", "127.0.0.1:18080"},
      {"http://127.0.0.1:18080/a", "http://127.0.0.1:18081/a", "127.0.0.1:18081"},
      {"http://127.0.0.1:18080/a", "http://127.0.0.1:1808/a", "127.0.0.1:1808"},
      {"http://127.0.0.1:1808/a", "http://127.0.0.1:18080/a", "127.0.0.1:18080"},
      {"http://example.org/a", "https://example.org/a", "example.org:443"},
      {"https://example.org/a", "http://example.org/a", "example.org:80"},
      {"http://example.org/a", "http://example.org", "example.org:80"},
      {"http://example.org/a", "http://example.org?q=1", "example.org:80"},
      {"http://example.org/a", "http://example.org#top", "example.org:80"},
      {"http://example.org/a", "http://example.org.evil/a", "example.org.evil:80"},
      {"http://example.org/a", "http://example.org:8080/a", "example.org:8080"},
      {"http://example.org/a", "http://user@example.org/a", "example.org:80"},
      {"http://example.org/a", "http://other@evil.example/a", "evil.example:80"},
      {"http://other@evil.example/a", "http://other@example.org/a", "example.org:80"},
      {"http://example.org/a", "HTTP://example.org/a", "example.org:80"},
      {"http://example.org/a", "example.org/a", "example.org:80"},
      {"http://[::1]:8080/a", "http://[::1]:8081/a", "[::1]:8081"},
      {"http://example.org/a", "http://example.org/a b", ""},
      {"http://example.org/a", "http://example.org:99999/a", ""},
      {"http://example.org:99999/a", "http://example.org:99999/b", ""},
      {"http://example.org/a", "http://", ""},
      {"http://example.org/a", "", ""},
      {"http://example.org/a b", "http://example.org/a", "example.org:80"},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.before + "\", then \"" + c.url + "\"");
    // A new object per row, so the row's own first address is the one it can remember.
    ServerNames servers;
    servers.Of(c.before);
    EXPECT_EQ(servers.Of(c.url), c.server);
  }
}

}  // namespace
}  // namespace transfer
