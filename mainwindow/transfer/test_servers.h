// Servers on 127.0.0.1 inside the test process: a real HTTP server for the pages, and
// a raw one whose connections misbehave below HTTP (never answer, reset, trickle).
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace transfer_testing {

// Register routes on server() first, then Run(); stops with the object.
class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  httplib::Server& server() { return server_; }
  void Run();
  std::string Url(const std::string& path) const;

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

// Each accepted connection is handed to the behaviour on a thread of its own; the
// server closes the socket when the behaviour returns. Behaviours that wait must end
// once stopping turns true.
class RawServer {
 public:
  using Behaviour = std::function<void(int socket, const std::atomic<bool>& stopping)>;

  explicit RawServer(Behaviour behaviour);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string Url(const std::string& path) const;

 private:
  void AcceptLoop();

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

// Helpers for raw behaviours.
// The request's head as read (whole unless the client stopped sending or stopping
// turned true).
std::string ReadRequestHead(int socket, const std::atomic<bool>& stopping);
bool SendAll(int socket, std::string_view bytes);
// Sleeps in short steps; false once stopping turned true.
bool Pause(int millis, const std::atomic<bool>& stopping);
// Makes the close of socket send a reset instead of an orderly end.
void ResetOnClose(int socket);
// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int ClosedPort();

// Hostile servers: each reads the request head, then misbehaves as named.

// Answers 200 with a body of total bytes sent as fast as the client takes them, its
// length declared or not (then the body ends with the connection); adds what it sent
// to *sent when given.
RawServer::Behaviour StreamingBody(int64_t total, bool declareLength, std::atomic<int64_t>* sent = nullptr);
// Answers 200 with a chunked body that never ends.
RawServer::Behaviour EndlessChunks();
// Answers 200 with a declared body of 60000 bytes and sends bytesPerStep of it every
// millis.
RawServer::Behaviour DrippingBody(int bytesPerStep, int millis);
// Sends a status line, then a header line every millis (0: as fast as it goes).
RawServer::Behaviour EndlessHeaders(int millis);
// Answers with bytes that are no HTTP reply, then closes.
RawServer::Behaviour GarbageReply();
// Answers with the reply's bytes as they stand, then closes.
RawServer::Behaviour FixedReply(std::string reply);

}  // namespace transfer_testing
