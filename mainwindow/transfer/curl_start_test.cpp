#include "mainwindow/transfer/curl_start.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/transfer/fetcher.h"
#include "mainwindow/transfer/test_servers.h"
#include "tests/support/temp_tree.h"

namespace transfer {
namespace {

using transfer_testing::RawServer;

// The one result of an https fetch from server.
FetchResult FetchOverTls(const RawServer& server) {
  EXPECT_TRUE(StartCurl());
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
  EXPECT_EQ(results.size(), 1u);
  return results.empty() ? FetchResult{} : std::move(results[0]);
}

struct SslContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// A server context whose certificate signs itself, so no trust store holds it, and names
// the host as subjectAltName says ("IP:127.0.0.1").
SslContext SelfSignedContext(const char* altName) {
  SslContext context(SSL_CTX_new(TLS_server_method()));
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  X509_set_version(certificate, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("page server"),
                             -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altName);
  const bool made = key && names && X509_add_ext(certificate, names, -1) == 1 &&
                    X509_sign(certificate, key, EVP_sha256()) > 0 &&
                    SSL_CTX_use_certificate(context.get(), certificate) == 1 &&
                    SSL_CTX_use_PrivateKey(context.get(), key) == 1;
  X509_EXTENSION_free(names);
  X509_free(certificate);
  EVP_PKEY_free(key);
  if (!made) context.reset();
  return context;
}

// Completes the server's side of a handshake as far as the client goes; the wait for
// the client is bounded. OpenSSL writes without MSG_NOSIGNAL: a client that has hung up
// must not end the test with SIGPIPE, so this connection's thread holds it back.
RawServer::Behaviour AnswersWithCertificate(SSL_CTX* context) {
  return [context](int socket, const std::atomic<bool>&) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    timeval bound{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    SSL* session = SSL_new(context);
    SSL_set_fd(session, socket);
    SSL_accept(session);
    SSL_free(session);
  };
}

// Reads the client's first bytes, then answers them as given (nothing: closes).
RawServer::Behaviour AnswersTheHelloWith(std::string answer) {
  return [answer](int socket, const std::atomic<bool>&) {
    pollfd ready{socket, POLLIN, 0};
    char hello[512];
    if (::poll(&ready, 1, 5000) == 1 && ::recv(socket, hello, sizeof hello, 0) > 0 && !answer.empty())
      transfer_testing::SendAll(socket, answer);
  };
}

// After libcurl's start, an https address still opens with a TLS handshake, and its
// failure is told.
TEST(CurlStartTest, AnHttpsFetchStillOpensWithATlsHandshake) {
  std::atomic<int> firstByte{-1};
  RawServer server([&](int socket, const std::atomic<bool>&) {
    pollfd ready{socket, POLLIN, 0};
    unsigned char byte = 0;
    if (::poll(&ready, 1, 5000) == 1 && ::recv(socket, &byte, 1, 0) == 1) firstByte = byte;
  });
  FetchResult result = FetchOverTls(server);
  constexpr int kHandshakeRecord = 0x16;
  EXPECT_EQ(firstByte, kHandshakeRecord);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.empty());
}

// The certificate is checked whatever TLS library libcurl runs on, and each way a
// handshake fails keeps its reason.
TEST(CurlStartTest, TlsFailuresKeepTheirReasons) {
  SslContext forThisHost = SelfSignedContext("IP:127.0.0.1");
  SslContext forAnotherHost = SelfSignedContext("DNS:pages.example");
  ASSERT_TRUE(forThisHost && forAnotherHost);
  struct Case {
    const char* server;
    RawServer::Behaviour behaviour;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a certificate for this host that signs itself", AnswersWithCertificate(forThisHost.get()),
       "certificate refused"},
      {"a certificate for another host that signs itself", AnswersWithCertificate(forAnotherHost.get()),
       "certificate refused"},
      {"a close after the client's hello", AnswersTheHelloWith(""), "TLS failed"},
      {"a plain HTTP reply to the hello",
       AnswersTheHelloWith("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"), "TLS failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    RawServer server(c.behaviour);
    FetchResult result = FetchOverTls(server);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, c.reason);
  }
}

}  // namespace
}  // namespace transfer
