/*
 * Runs Fetcher against servers on the loopback address and checks what each fetch reports and
 * which files it leaves. The fixture's HttpServer gives well-formed replies, a RawServer runs a
 * scripted behaviour on a bare socket, and FullQueueServer controls when a connection attempt gets
 * through. A test calls Start, drives the transfers with Poll and takes the results from it; a
 * good result owns a staged body, which stays a dot file in the folder until Place() moves it to
 * its destination. The tests look at that one folder for leftovers, so results still alive count
 * as much as unfinished fetches. Many expectations rest on the short time limits and the size
 * bound of FastOptions.
 */
#include "mainwindow/transfer/fetcher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "mainwindow/transfer/test_servers.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

using testing_support::StagedContent;

using transfer_testing::HttpServer;
using transfer_testing::RawServer;

// The paths /bytes/65536 and /bytes/65537 in the tables below are this bound and one byte more, so
// they must change along with it.
constexpr int64_t kBodyBound = 64 * 1024;

// Every byte value, line ends and a NUL among them: the body must arrive unchanged.
std::string BinaryPage() {
  // Four rounds of 256 byte values and 4 bytes of line ends make 1040 bytes, well under
  // kBodyBound.
  std::string page;
  for (int round = 0; round < 4; ++round) {
    for (int value = 0; value < 256; ++value) page += static_cast<char>(value);
    page += "\r\n\r\n";
  }
  return page;
}

// The test server compares this as text and does not order dates, so a client must send it back
// character for character.
const char kVersionDate[] = "Sat, 12 Dec 2026 10:00:00 GMT";

// Text that compresses well, far longer than one write of libcurl.
std::string LongText() {
  // The lines add up to 48390 bytes, below the 65536 of kBodyBound. The decoded text counts
  // against that bound, so many more lines would turn the /text case into a failure.
  std::string text;
  for (int line = 0; line < 1500; ++line)
    text += "<p>line " + std::to_string(line) + " of a long page</p>\r\n";
  return text;
}

// A reply of a raw server: headers (without the blank line that ends them) and body.
RawServer::Behaviour Replies(const std::string& headers, const std::string& body = "") {
  // Each header line in headers must bring its own line end; the one added here is the blank line
  // that closes the head.
  return transfer_testing::FixedReply(headers + "\r\n" + body);
}

// size zero bytes, deflated: a few hundred bytes on the wire.
std::string DeflatedZeros(size_t size) {
  // The result is in zlib format, which is what the HTTP content coding named deflate means, so it
  // can be sent as a body as it is.
  std::string zeros(size, '\0');
  // length goes into compress2 as the room available and comes back as the bytes used;
  // compressBound gives room enough for the worst case.
  uLongf length = compressBound(static_cast<uLong>(size));
  std::string packed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(zeros.data()),
            static_cast<uLong>(size), Z_BEST_COMPRESSION);
  // Without this cut the unused tail would be sent, and counted in the Content-Length that a
  // caller takes from size().
  packed.resize(length);
  return packed;
}

// Limits short enough that a silent server costs a test about a second or two. The stall limit
// must stay below the transfer limit, or the two could not be told apart by a body that keeps
// dripping. Options not set here, such as jobs and perHost, keep their defaults.
FetchOptions FastOptions() {
  FetchOptions options;
  options.connectTimeout = std::chrono::milliseconds(2000);
  options.stallTimeout = std::chrono::seconds(1);
  options.transferTimeout = std::chrono::seconds(2);
  options.maxBodyBytes = kBodyBound;
  return options;
}

std::string ReadHostFile(const std::string& hostPath) {
  // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
  // string, just like an empty file, so a caller must check separately that the file exists.
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each test gets its own fixture, and with it a new folder, a new server and counters at zero. The
// cases of one table share them, so a case has to leave the folder empty for the next.
class FetcherTest : public ::testing::Test {
 protected:
  // The routes are all registered before Run() at the end, so no request can arrive while the
  // table is still being filled.
  FetcherTest() : folder_(tree_.Host("C:\\Prog")) {
    auto& server = http_.server();
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BinaryPage(), "application/octet-stream");
    });
    server.Get("/empty",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/html"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("error page", "text/html");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("error page", "text/html");
    });
    // The target is a bare path, so the client has to resolve it against the address it asked.
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
    // Redirects to itself, so only the client's bound on redirects ends the fetch.
    server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      // Nothing listens on this port. A client that tried the address would report a refused
      // connection, which the expected reason tells apart from a refused scheme.
      res.set_redirect("ftp://127.0.0.1:" + std::to_string(transfer_testing::ClosedPort()) + "/");
    });
    // /chain/N costs N redirects before a page comes: /chain/2 leads to /chain/1, then to
    // /chain/0, which answers.
    server.Get(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("end of chain", "text/plain");
      } else {
        res.set_redirect("/chain/" + std::to_string(left - 1));
      }
    });
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server.Get("/versioned", [](const httplib::Request& req, httplib::Response& res) {
      // Either validator is enough for a 304. With the ETag "v0" and no matching date the request
      // falls through and gets the full page with both current validators.
      if (req.get_header_value("If-None-Match") == "\"v1\"" ||
          req.get_header_value("If-Modified-Since") == kVersionDate) {
        res.status = 304;
        return;
      }
      res.set_header("ETag", "\"v1\"");
      res.set_header("Last-Modified", kVersionDate);
      res.set_content("version 1", "application/octet-stream");
    });
    // What the request asked beyond the page: the headers that a fetch's own state adds.
    server.Get("/asked", [](const httplib::Request& req, httplib::Response& res) {
      // The reply body lists the headers found, in the fixed order of the names below, so an empty
      // body means that none of the five was sent.
      std::string asked;
      for (const char* name : {"If-None-Match", "If-Modified-Since", "Cookie", "Referer", "Authorization"}) {
        if (req.has_header(name)) asked += std::string(name) + ": " + req.get_header_value(name) + "\n";
      }
      res.set_content(asked, "application/octet-stream");
    });
    server.Get("/cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=1; Path=/");
      res.set_content("with a cookie", "application/octet-stream");
    });
    // Not text, which the server would compress, holding back the stream in its encoder.
    server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      // A chunked reply declares no length, so the client can find the body too large only by
      // counting what arrives. At 16 KiB a chunk, four chunks fill kBodyBound exactly and the next
      // one passes it.
      res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
        static const std::string chunk(16 * 1024, 'e');
        // The write fails once the client has closed the connection; returning that result ends
        // the otherwise endless reply.
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Compressed on the way when the client accepts it (text is, with gzip or brotli).
    server.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(LongText(), "text/html");
      // A client that does not offer gzip gets an error status; otherwise the test could pass on
      // plain text without any decoding.
      if (req.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) res.status = 406;
    });
    server.Get(R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The increment comes first, so a request counts itself: a request that arrives alone
        // records a peak of 1.
        peakInFlight_ = std::max(peakInFlight_, ++inFlight_);
      }
      // The lock is released before this sleep. Held through it, the lock would let requests in
      // one by one and the peak could never pass 1.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      res.set_content("slow page " + std::string(req.matches[1]), "text/plain");
      // The count drops before the handler returns, and the reply goes out only after that. A
      // fetch started because this one ended therefore cannot be counted together with it.
      std::lock_guard<std::mutex> lock(mutex_);
      --inFlight_;
    });
    http_.Run();
  }

  std::string Destination(int page) const { return folder_ + "/Web" + std::to_string(page) + ".html"; }

  // Starts pages 1 to 3 of server; none has ended after a first poll.
  void StartThreePages(Fetcher& fetcher, RawServer& server) {
    // The server must be one that never answers, since the poll below expects no result. That poll
    // also gets the transfers going, so the tests can count staged bodies right after it.
    for (int page = 1; page <= 3; ++page) fetcher.Start(page, server.Url("/"), Destination(page));
    EXPECT_TRUE(fetcher.Poll(100).empty());
  }

  // Polls until every started fetch is reported, or a generous limit that only a
  // hanging fetch reaches.
  std::vector<FetchResult> PollUntilIdle(Fetcher& fetcher) {
    std::vector<FetchResult> results;
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Idle() must stay false until Poll has handed out the last result. A fetch refused without
    // any network traffic would otherwise be lost here, because the loop would never poll for it.
    while (!fetcher.Idle() && std::chrono::steady_clock::now() < limit) {
      // A result owns its staged body, so it is moved on and lives as long as the returned vector.
      for (FetchResult& result : fetcher.Poll(50)) results.push_back(std::move(result));
    }
    EXPECT_TRUE(fetcher.Idle()) << "a fetch did not end";
    return results;
  }

  // The id 7 is the one that ExpectOutcome checks. The fetcher is destroyed on return, so the
  // staged body has to outlive it for the caller to inspect.
  FetchResult FetchOne(const std::string& url, FetchOptions options = FastOptions()) {
    Fetcher fetcher(options);
    fetcher.Start(7, url, Destination(1));
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    EXPECT_EQ(results.size(), 1u);
    // front() on an empty vector is undefined; after a missing result the default one lets the
    // caller's checks fail in the normal way.
    return results.empty() ? FetchResult{} : std::move(results.front());
  }

  // Dot files are listed too, so staged bodies show up here. The order of the names is
  // unspecified, which does not matter to callers that expect one name or none.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  size_t StagedBodies() const { return testing_support::StagedBodiesIn(folder_); }

  // A failed fetch leaves nothing behind; a good one stages the body for its
  // destination, so that placing it leaves the page there and nothing else.
  void ExpectOutcome(FetchResult result, bool ok, const std::string& reason, const std::string& body) {
    EXPECT_EQ(result.id, 7u);
    EXPECT_EQ(result.ok, ok);
    EXPECT_EQ(result.reason, reason);
    if (!ok) {
      EXPECT_FALSE(result.body.ok());
      EXPECT_TRUE(FolderEntries().empty());
      return;
    }
    EXPECT_EQ(result.bytes, static_cast<int64_t>(body.size()));
    EXPECT_EQ(StagedContent(result.body), body);
    for (const std::string& name : FolderEntries()) EXPECT_EQ(name.front(), '.') << "staged as " << name;
    // The path is read before Place() runs, so the checks after it do not depend on what the body
    // object still holds.
    const std::string page = result.body.place();
    // ASSERT returns from this helper only, so the caller's table goes on with its next case.
    ASSERT_TRUE(result.body.Place());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{std::filesystem::path(page).filename().string()});
    EXPECT_EQ(ReadHostFile(page), body);
    // The placed page no longer belongs to the result, so it has to be deleted here or the next
    // case would find it in the folder.
    std::filesystem::remove(page);
  }

  int PeakInFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return peakInFlight_;
  }

  // Must stay declared before folder_, which the constructor initialises from it.
  testing_support::TempTree tree_;
  std::string folder_;
  HttpServer http_;
  // Guards both counters, which the server's threads change while the test thread reads the peak.
  std::mutex mutex_;
  int inFlight_ = 0;
  int peakInFlight_ = 0;
};

// For a page that is stored the reason is empty; for a failure the body is not looked at.
struct ServedCase {
  const char* what;
  const char* path;
  bool ok;
  const char* reason;
  std::string body;
};

TEST_F(FetcherTest, ServedPagesAreStoredOrFailWithTheirReason) {
  // The chain rows pin the default redirect bound from both sides: 10 redirects still reach the
  // page, the 11th is refused. The two /bytes rows do the same for the size bound.
  const ServedCase cases[] = {
      {"binary page", "/page", true, "", BinaryPage()},
      {"empty page", "/empty", true, "", ""},
      {"not found", "/missing", false, "HTTP 404", ""},
      {"server error", "/broken", false, "HTTP 500", ""},
      {"redirect to another path", "/moved", true, "", BinaryPage()},
      {"redirects up to the bound", "/chain/10", true, "", "end of chain"},
      {"one redirect past the bound", "/chain/11", false, "too many redirects", ""},
      {"50 redirects", "/chain/50", false, "too many redirects", ""},
      {"redirect loop", "/loop", false, "too many redirects", ""},
      {"redirect to a file address", "/to-file", false, "refused scheme file", ""},
      {"redirect to an ftp address", "/to-ftp", false, "refused scheme ftp", ""},
      {"body at the size bound", "/bytes/65536", true, "", std::string(kBodyBound, 'x')},
      {"declared body past the bound", "/bytes/65537", false, "body too large", ""},
      {"endless body", "/endless", false, "body too large", ""},
      {"compressed text, stored decoded", "/text", true, "", LongText()},
  };
  for (const ServedCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.path);
    ExpectOutcome(FetchOne(http_.Url(c.path)), c.ok, c.reason, c.body);
  }
}

struct ConditionalCase {
  const char* what;
  Validators conditions;
  bool notModified;
};

// A 304 counts as a success: ok is true and notModified is set, but there is no body and no file.
// Every case has its own Fetcher, so no connection or handle carries over from the case before.
TEST_F(FetcherTest, AConditionalFetchGetsOnlyAChangedPage) {
  const ConditionalCase cases[] = {
      {"no conditions", {}, false},
      {"current ETag", {"\"v1\"", ""}, true},
      {"old ETag", {"\"v0\"", ""}, false},
      {"current date", {"", kVersionDate}, true},
      {"old date", {"", "Fri, 11 Dec 2026 10:00:00 GMT"}, false},
  };
  for (const ConditionalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fetcher fetcher(FastOptions());
    fetcher.Start(7, http_.Url("/versioned"), Destination(1), c.conditions);
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].reason;
    EXPECT_EQ(results[0].notModified, c.notModified);
    if (c.notModified) {
      EXPECT_FALSE(results[0].body.ok());
      EXPECT_TRUE(FolderEntries().empty());
      continue;
    }
    // Has to come before the next statement, which moves the result away.
    EXPECT_EQ(results[0].validators, (Validators{"\"v1\"", kVersionDate}));
    ExpectOutcome(std::move(results[0]), true, "", "version 1");
  }
}

// ok, reason and body describe the second fetch; of the first one only the id is checked.
struct HandleReuseCase {
  const char* what;
  std::string first;  // a path on the test server, or a whole address
  Validators firstConditions;
  std::string second;
  bool ok;
  const char* reason;
  std::string body;
};

// One fetch at a time: the second fetch runs on the handle that the first one ended
// with, and must go out and end as it would on a new handle.
TEST_F(FetcherTest, AFetchOnAKeptHandleCarriesNothingOfTheFetchBefore) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(transfer_testing::ClosedPort()) + "/";
  auto withUser = [this](const std::string& path) {
    return "http://user:secret@" + http_.Url(path).substr(7);
  };
  // Where the second path is /asked, the expected body shows what the request carried: empty if
  // nothing leaked from the first fetch, or the one header that the second address itself calls
  // for.
  const HandleReuseCase cases[] = {
      {"an address with a user and password, then one without",
       withUser("/page"),
       {},
       "/asked",
       true,
       "",
       ""},
      {"a page, then an address with a user and password",
       "/page",
       {},
       withUser("/asked"),
       true,
       "",
       "Authorization: Basic dXNlcjpzZWNyZXQ=\n"},
      {"a refresh with both validators, then a plain fetch",
       "/versioned",
       {"\"v1\"", kVersionDate},
       "/asked",
       true,
       "",
       ""},
      {"a refresh found unchanged, then a plain fetch of the same page",
       "/versioned",
       {"\"v1\"", ""},
       "/versioned",
       true,
       "",
       "version 1"},
      {"a page that set a cookie, then the same server", "/cookie", {}, "/asked", true, "", ""},
      {"a redirect, then a plain fetch", "/moved", {}, "/asked", true, "", ""},
      {"too many redirects, then a chain at the bound",
       "/chain/11",
       {},
       "/chain/10",
       true,
       "",
       "end of chain"},
      {"a redirect to a refused scheme, then a plain fetch", "/to-file", {}, "/asked", true, "", ""},
      {"a body past the bound, then a page", "/bytes/65537", {}, "/page", true, "", BinaryPage()},
      {"an error page, then a page", "/missing", {}, "/page", true, "", BinaryPage()},
      {"a refused connection, then a page", refused, {}, "/page", true, "", BinaryPage()},
      {"a page, then an error page", "/page", {}, "/missing", false, "HTTP 404", ""},
      {"a page, then a refused connection", "/page", {}, refused, false, "connection refused", ""},
      {"an error page, then a refused connection", "/broken", {}, refused, false, "connection refused", ""},
      {"a refused connection, then an error page", refused, {}, "/broken", false, "HTTP 500", ""},
      {"a page, then a refused scheme", "/page", {}, "ftp://127.0.0.1/page", false, "refused scheme ftp", ""},
  };
  // A leading slash marks a path on the test server; anything else is used as a whole address. No
  // row may leave an address empty, because front() needs a character.
  auto address = [this](const std::string& where) { return where.front() == '/' ? http_.Url(where) : where; };
  for (const HandleReuseCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.first + ", then " + c.second);
    FetchOptions options = FastOptions();
    // With a single job the second fetch waits in the queue until the first has ended, which is
    // what makes it take over the handle and fixes the order of the results.
    options.jobs = 1;
    Fetcher fetcher(options);
    fetcher.Start(1, address(c.first), Destination(1), c.firstConditions);
    fetcher.Start(7, address(c.second), Destination(2));
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].id, 1u);
    ExpectOutcome(std::move(results[1]), c.ok, c.reason, c.body);
  }
}

TEST_F(FetcherTest, AddressesOutsideHttpAreRefused) {
  // The scheme is reported in lower case however it was written, and an address with a scheme but
  // no host is a bad address. Since ExpectOutcome wants a result with an id, a refusal must come
  // through Poll like any other ending.
  const std::pair<std::string, std::string> cases[] = {
      {"", "no address"},
      {"file:///etc/passwd", "refused scheme file"},
      {"FILE:///etc/passwd", "refused scheme file"},
      {"ftp://127.0.0.1/page", "refused scheme ftp"},
      {"zel://MACHINE/C:\\Prog\\Web1.html", "refused scheme zel"},
      {"http://", "bad address"},
  };
  for (const auto& [url, reason] : cases) {
    SCOPED_TRACE("address: \"" + url + "\"");
    ExpectOutcome(FetchOne(url), false, reason, "");
  }
}

TEST_F(FetcherTest, AClosedPortIsARefusedConnection) {
  int port = transfer_testing::ClosedPort();
  ExpectOutcome(FetchOne("http://127.0.0.1:" + std::to_string(port) + "/"), false, "connection refused", "");
}

// Every case fails, so there is no field for success or for a body.
struct MisbehaviourCase {
  const char* what;
  RawServer::Behaviour behaviour;
  const char* reason;
};

TEST_F(FetcherTest, ServersThatMisbehaveEndTheFetchWithinItsBounds) {
  using namespace transfer_testing;
  // Declares 50000 bytes, less than kBodyBound, so the size bound cannot be what ends these
  // fetches. The behaviours using it send at most about 5000 bytes and never complete the body.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n";
  // The deflated case decodes to 16 times kBodyBound, 1048576 bytes, while its declared length is
  // small. Only a count of the decoded bytes can catch it.
  const MisbehaviourCase cases[] = {
      {"accepts and never answers",
       [](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         while (Pause(50, stopping)) {
         }
       },
       "timed out"},
      {"never ends its headers",
       [](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         SendAll(socket, "HTTP/1.1 200 OK\r\n");
         // Sends one short line per pause, so the time limit is reached long before the headers
         // grow too large.
         while (Pause(50, stopping) && SendAll(socket, "X-Pad: more\r\n")) {
         }
       },
       "timed out"},
      {"floods endless headers",
       [](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         SendAll(socket, "HTTP/1.1 200 OK\r\n");
         // 1009 bytes a line, sent without a pause, so here the header bound is hit before the
         // time limit.
         const std::string line = "X-Pad: " + std::string(1000, 'h') + "\r\n";
         while (!stopping && SendAll(socket, line)) {
         }
       },
       "headers too large"},
      {"trickles its body",
       [head](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         SendAll(socket, head);
         while (Pause(100, stopping) && SendAll(socket, "t")) {
         }
       },
       "timed out"},
      {"drips its body just fast enough for the stall bound", transfer_testing::DrippingBody(100, 50),
       "timed out"},
      {"resets mid-body",
       [head](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         SendAll(socket, head + std::string(5000, 'r'));
         // Gives the client time to read the first bytes, since a reset can discard data that has
         // not been read yet.
         Pause(100, stopping);
         ResetOnClose(socket);
       },
       "connection reset"},
      {"closes mid-body",
       [head](int socket, const std::atomic<bool>& stopping) {
         // The request must be read before the socket is closed. Closing with unread input makes
         // the system send a reset, and the fetch would then end as a connection reset instead of
         // a body cut short.
         ReadRequestHead(socket, stopping);
         SendAll(socket, head + std::string(5000, 'c'));
       },
       "body cut short"},
      {"closes without a reply",
       [](int socket, const std::atomic<bool>& stopping) { ReadRequestHead(socket, stopping); },
       "empty reply"},
      {"answers with garbage",
       [](int socket, const std::atomic<bool>& stopping) {
         ReadRequestHead(socket, stopping);
         static const char kGarbage[] = "\x16\x03\x01garbage\0\r\n\r\nmore garbage";
         // The text contains a NUL, so its length has to come from the array; the 1 taken off is
         // the terminator.
         SendAll(socket, std::string(kGarbage, sizeof kGarbage - 1));
       },
       "not an HTTP reply"},
      {"301 without a location", Replies("HTTP/1.1 301 Moved\r\nContent-Length: 5\r\n", "moved"),
       "redirect without location"},
      {"302 without a location", Replies("HTTP/1.1 302 Found\r\nContent-Length: 5\r\n", "found"),
       "redirect without location"},
      {"two different lengths",
       Replies("HTTP/1.1 200 OK\r\nContent-Length: 50\r\nContent-Length: 100\r\n", std::string(100, 'b')),
       "conflicting Content-Length"},
      {"a header line of 1 MiB",
       Replies("HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'h') + "\r\nContent-Length: 2\r\n", "ok"),
       "headers too large"},
      {"not modified, though nothing was asked", Replies("HTTP/1.1 304 Not Modified\r\n"), "HTTP 304"},
      {"a deflated body past the bound once decoded",
       Replies("HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " +
                   std::to_string(DeflatedZeros(16 * kBodyBound).size()) + "\r\n",
               DeflatedZeros(16 * kBodyBound)),
       "body too large"},
  };
  for (const MisbehaviourCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case, which stays alive until the fetch has been checked.
    RawServer server(c.behaviour);
    ExpectOutcome(FetchOne(server.Url("/page")), false, c.reason, "");
  }
}

// A server whose listen queue is full: the system drops a connection attempt and
// tries it again only after a second. While told to, the server takes one connection,
// fills its queue again at once and answers every request on that connection with
// "page N" for path "/N", keeping it open.
class FullQueueServer {
 public:
  FullQueueServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so the system picks a free one; getsockname reads it back, and
    // Fill() needs it to connect.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The queue is full by the time the constructor returns. This takes at least 300 ms, the wait
    // on the last, dropped attempt.
    Fill();
  }
  ~FullQueueServer() {
    // The thread uses fillers_ and listener_, so it must be told to stop and be joined before
    // either is closed.
    stopping_ = true;
    if (server_.joinable()) server_.join();
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Takes the connections waiting in the queue, leaving room for one, which it serves.
  void ServeOne() {
    // Closing the client ends does not empty the queue: the finished connections stay in it until
    // they are accepted, which the loop below does. Call this once only, as assigning to server_
    // while it holds a running thread ends the program.
    for (int filler : fillers_) ::close(filler);
    fillers_.clear();
    while (Accept() >= 0) {
    }
    server_ = std::thread([this] {
      int socket = -1;
      while (socket < 0 && !stopping_) socket = Accept(20);
      // Runs before the first request is answered, so a repeated attempt by the system finds no
      // room again.
      Fill();
      while (socket >= 0 && !stopping_) {
        std::string head = transfer_testing::ReadRequestHead(socket, stopping_);
        if (head.empty()) break;
        // Skips the four characters of "GET " and stops at the next space: "GET /2 HTTP/1.1" gives
        // "/2", and the body becomes "page 2".
        const std::string path = head.substr(4, head.find(' ', 4) - 4);
        const std::string body = "page " + path.substr(1);
        // The Content-Length tells the client where the body ends, which lets the connection stay
        // open for another request.
        transfer_testing::SendAll(
            socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      }
      if (socket >= 0) ::close(socket);
    });
  }

 private:
  int Accept(int waitMillis = 0) {
    pollfd waiting{listener_, POLLIN, 0};
    // The listener is a blocking socket, so accept4 is called only when a connection is waiting.
    // Otherwise draining the queue would hang on the last round.
    if (::poll(&waiting, 1, waitMillis) <= 0) return -1;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // While no thread is set the connection is a drained filler and is closed at once. The number
    // returned then only says that there was one, and must not be used as a socket.
    if (socket >= 0 && !server_.joinable()) ::close(socket);
    return socket;
  }
  // Connects until the queue takes no more: on loopback an attempt with room completes
  // at once, so one still pending after the wait was dropped.
  void Fill() {
    while (true) {
      // Non-blocking, so connect returns at once and the poll below decides how long an attempt
      // may stay pending.
      int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port_));
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
      pollfd connecting{filler, POLLOUT, 0};
      if (::poll(&connecting, 1, 300) <= 0) {
        ::close(filler);
        return;
      }
      fillers_.push_back(filler);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  // Open client ends that occupy the queue; ServeOne() closes them, and its thread then fills the
  // list again.
  std::vector<int> fillers_;
  std::atomic<bool> stopping_{false};
  // Also serves as a flag: Accept() asks whether it holds a thread to decide what to do with a
  // connection.
  std::thread server_;
};

// The first fetch's connection attempt is dropped; the second fetch gets a connection
// and its page. The first must not wait for the system's next attempt, which finds the
// queue full again: its request has not gone out, and the open connection takes it.
TEST_F(FetcherTest, AFetchWhoseConnectionAttemptWasDroppedTakesAnOpenConnection) {
  FullQueueServer server;
  Fetcher fetcher(FastOptions());
  fetcher.Start(1, server.Url("/1"), Destination(1));
  // This poll sends the first connection attempt while the queue is still full. Without it the
  // attempt could go out after ServeOne() has made room, and would not be dropped.
  EXPECT_TRUE(fetcher.Poll(50).empty());
  server.ServeOne();
  fetcher.Start(2, server.Url("/2"), Destination(2));
  std::vector<FetchResult> results = PollUntilIdle(fetcher);
  ASSERT_EQ(results.size(), 2u);
  for (FetchResult& result : results) {
    SCOPED_TRACE("fetch " + std::to_string(result.id));
    EXPECT_TRUE(result.ok) << result.reason;
    if (result.ok) {
      // The body names the path that was asked, so this also shows that the two replies on a
      // shared connection were not swapped.
      EXPECT_EQ(StagedContent(result.body), "page " + std::to_string(result.id));
    }
  }
  // Drops the staged bodies of the good results, so that a file still in the folder can only be a
  // leftover.
  results.clear();
  EXPECT_TRUE(FolderEntries().empty()) << "the restarted fetch left a file";
}

struct ConcurrencyCase {
  int jobs;
  int perHost;
  int bound;  // most requests the server may see at once
};

TEST_F(FetcherTest, FetchesRunAtOnceUpToTheirBounds) {
  // All pages come from one host, so both limits apply and the bound is the smaller one: jobs 4
  // and perHost 2 give 2.
  const ConcurrencyCase cases[] = {{1, 4, 1}, {4, 4, 4}, {4, 2, 2}};
  for (const ConcurrencyCase& c : cases) {
    SCOPED_TRACE("jobs " + std::to_string(c.jobs) + ", per host " + std::to_string(c.perHost));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // inFlight_ needs no reset, because each request of the case before lowered it before its
      // reply went out.
      peakInFlight_ = 0;
    }
    FetchOptions options = FastOptions();
    options.jobs = c.jobs;
    options.perHost = c.perHost;
    Fetcher fetcher(options);
    for (int page = 1; page <= 8; ++page) {
      fetcher.Start(page, http_.Url("/slow/" + std::to_string(page)), Destination(page));
    }
    std::vector<FetchResult> results = PollUntilIdle(fetcher);
    ASSERT_EQ(results.size(), 8u);
    for (FetchResult& result : results) {
      EXPECT_TRUE(result.ok) << result.reason;
      EXPECT_EQ(StagedContent(result.body), "slow page " + std::to_string(result.id));
    }
    // The peak may fall short of the bound, depending on timing, so only the upper limit is exact.
    // Reaching 2 is enough to show that fetches overlapped.
    EXPECT_LE(PeakInFlight(), c.bound);
    if (c.bound > 1) {
      EXPECT_GE(PeakInFlight(), 2) << "fetches ran one at a time";
    }
  }
}

void ReadRequestAndNeverAnswer(int socket, const std::atomic<bool>& stopping) {
  transfer_testing::ReadRequestHead(socket, stopping);
  while (transfer_testing::Pause(50, stopping)) {
  }
}

// Two fetches under way at most: of three pages started, one waits in the queue.
FetchOptions TwoAtOnce() {
  FetchOptions options = FastOptions();
  // perHost keeps its default, which must be at least 2 here because the three pages share one
  // server.
  options.jobs = 2;
  return options;
}

TEST_F(FetcherTest, CancelReportsEveryFetchAndLeavesNoFile) {
  RawServer silent(ReadRequestAndNeverAnswer);
  Fetcher fetcher(TwoAtOnce());
  StartThreePages(fetcher, silent);
  // No byte of a reply has arrived yet, so a body is staged when its fetch gets under way and not
  // when data comes in.
  EXPECT_EQ(StagedBodies(), 2u) << "two bodies under way, one queued";
  fetcher.CancelAll();
  // Cancelling returns nothing itself; the results, including that of the queued fetch, wait for
  // the next Poll, which needs no waiting time.
  std::vector<FetchResult> results = fetcher.Poll(0);
  ASSERT_EQ(results.size(), 3u);
  for (const FetchResult& result : results) EXPECT_EQ(result.reason, "cancelled");
  EXPECT_TRUE(fetcher.Idle());
  EXPECT_EQ(StagedBodies(), 0u);
}

TEST_F(FetcherTest, CancellingOneFetchLeavesTheOthersRunning) {
  RawServer silent(ReadRequestAndNeverAnswer);
  Fetcher fetcher(TwoAtOnce());
  StartThreePages(fetcher, silent);
  // The queued fetch is cancelled first. If fetch 1 went first, its place would be free and fetch
  // 3 might no longer be a queued one.
  fetcher.Cancel(3);  // queued
  fetcher.Cancel(1);  // under way
  // An unknown id must be ignored without a result, hence the two results below and not three.
  fetcher.Cancel(9);  // never started
  std::vector<FetchResult> results = fetcher.Poll(100);
  ASSERT_EQ(results.size(), 2u);
  for (const FetchResult& result : results) {
    EXPECT_TRUE(result.id == 1 || result.id == 3) << result.id;
    EXPECT_EQ(result.reason, "cancelled");
  }
  EXPECT_EQ(StagedBodies(), 1u) << "the second fetch's body, still under way";
  EXPECT_FALSE(fetcher.Idle());
  fetcher.CancelAll();
  // Only fetch 2 is left; the two fetches already reported as cancelled must not be reported
  // again.
  EXPECT_EQ(fetcher.Poll(0).size(), 1u);
  EXPECT_EQ(StagedBodies(), 0u);
}

TEST_F(FetcherTest, DestroyingTheFetcherRemovesUnfinishedBodies) {
  FetchOptions options = FastOptions();
  // A bound of 2 to the power of 40 bytes keeps the size limit from ending the fetch. The shift
  // needs a 64-bit operand, since 1 << 40 does not fit an int.
  options.maxBodyBytes = int64_t{1} << 40;
  {
    Fetcher fetcher(options);
    fetcher.Start(1, http_.Url("/endless"), Destination(1));
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until data has arrived, so the destructor at the end of this block meets a transfer in
    // the middle of its body. The time limit keeps the loop from running on if nothing comes.
    while (fetcher.BytesReceived() == 0 && std::chrono::steady_clock::now() < limit) {
      EXPECT_TRUE(fetcher.Poll(20).empty());
    }
    ASSERT_GT(fetcher.BytesReceived(), 0);
    EXPECT_EQ(StagedBodies(), 1u);
  }
  EXPECT_EQ(StagedBodies(), 0u);
}

}  // namespace
}  // namespace transfer
