/*
 * Feeds header lines to ResponseHeaders and compares what its getters say afterwards. One table
 * drives the single test: a row holds the lines in the order they arrive and the values expected
 * from the getters, and a fresh object takes each row so that nothing carries over. The rows cover
 * redirects, repeated lengths, unfinished headers and the forms of Retry-After.
 */
#include "mainwindow/transfer/response_headers.h"

#include <gtest/gtest.h>

#include <vector>

namespace transfer {
namespace {

struct HeadersCase {
  const char* what;
  // Lines keep their \r\n, as Take gets them from a transfer. A row may hold two responses, a
  // redirect and the page behind it; the expected values are then those of the second.
  std::vector<std::string> lines;
  int status;
  // True only in rows that include the bare "\r\n" line; the others check that status and fields
  // can be read before the headers end.
  bool complete;
  bool hasLocation;
  bool conflictingLength;
  // Values are expected as sent apart from the blanks around them: the W/ mark, the quotes and the
  // blank inside W/"a b" stay.
  Validators validators;
  // Empty means that no wait can be told, which differs from 0: a date one hour before the
  // response's Date gives 0, a date without any Date gives nothing.
  std::optional<int> retryAfter;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

TEST(ResponseHeadersTest, ReadsWhatTheLastResponseSays) {
  const HeadersCase cases[] = {
      {"plain page",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "\r\n"},
       200,
       true,
       false,
       false,
       {},
       {}},
      {"headers not ended yet",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n"},
       200,
       false,
       false,
       false,
       {},
       {}},
      {"validators as sent",
       {"HTTP/1.1 200 OK\r\n", "etag:  W/\"a b\" \r\n", "Last-Modified: Sat, 12 Dec 2026 10:00:00 GMT\r\n",
        "\r\n"},
       200,
       true,
       false,
       false,
       {"W/\"a b\"", "Sat, 12 Dec 2026 10:00:00 GMT"},
       {}},
      {"a redirect's validators do not count",
       {"HTTP/1.1 301 Moved\r\n", "Location: /b\r\n", "ETag: \"old\"\r\n", "\r\n", "HTTP/2 200\r\n", "\r\n"},
       200,
       true,
       false,
       false,
       {},
       {}},
      {"redirect with a location",
       {"HTTP/1.1 302 Found\r\n", "location: /b\r\n", "\r\n"},
       302,
       true,
       true,
       false,
       {},
       {}},
      {"redirect with an empty location",
       {"HTTP/1.1 302 Found\r\n", "Location:   \r\n", "\r\n"},
       302,
       true,
       false,
       false,
       {},
       {}},
      {"two equal lengths",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "content-length: 5\r\n"},
       200,
       false,
       false,
       false,
       {},
       {}},
      {"two different lengths",
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 50\r\n", "Content-Length: 100\r\n"},
       200,
       false,
       false,
       true,
       {},
       {}},
      {"Retry-After in seconds",
       {"HTTP/1.1 503 Busy\r\n", "Retry-After: 7\r\n", "\r\n"},
       503,
       true,
       false,
       false,
       {},
       7},
      {"Retry-After as a date, from the Date",
       {"HTTP/1.1 429 Slow\r\n", "Date: Sun, 13 Dec 2026 18:00:00 GMT\r\n",
        "Retry-After: Sun, 13 Dec 2026 18:02:00 GMT\r\n"},
       429,
       false,
       false,
       false,
       {},
       120},
      {"Retry-After as a date in the past",
       {"HTTP/1.1 429 Slow\r\n", "Date: Sun, 13 Dec 2026 18:00:00 GMT\r\n",
        "Retry-After: Sun, 13 Dec 2026 17:00:00 GMT\r\n"},
       429,
       false,
       false,
       false,
       {},
       0},
      {"Retry-After as a date without a Date",
       {"HTTP/1.1 429 Slow\r\n", "Retry-After: Sun, 13 Dec 2026 18:02:00 GMT\r\n"},
       429,
       false,
       false,
       false,
       {},
       {}},
      {"Retry-After unreadable",
       {"HTTP/1.1 503 Busy\r\n", "Retry-After: soon\r\n"},
       503,
       false,
       false,
       false,
       {},
       {}},
      {"Retry-After negative",
       {"HTTP/1.1 503 Busy\r\n", "Retry-After: -5\r\n"},
       503,
       false,
       false,
       false,
       {},
       {}},
      {"no status", {"HTTP/1.1\r\n"}, 0, false, false, false, {}, {}},
  };
  for (const HeadersCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ":\n" + Joined(c.lines));
    ResponseHeaders headers;
    for (const std::string& line : c.lines) headers.Take(line);
    EXPECT_EQ(headers.status(), c.status);
    EXPECT_EQ(headers.complete(), c.complete);
    EXPECT_EQ(headers.hasLocation(), c.hasLocation);
    EXPECT_EQ(headers.conflictingLength(), c.conflictingLength);
    EXPECT_EQ(headers.validators().etag, c.validators.etag);
    EXPECT_EQ(headers.validators().lastModified, c.validators.lastModified);
    // The row's plain int becomes seconds here, and an empty value stays empty, so the comparison
    // also covers whether a wait is present.
    std::optional<std::chrono::seconds> expected;
    if (c.retryAfter) expected = std::chrono::seconds(*c.retryAfter);
    EXPECT_EQ(headers.retryAfter(), expected);
  }
}

}  // namespace
}  // namespace transfer
