// A loopback HTTP server whose response times vary, as a small threaded server's do: a
// thread per connection, a listen queue of 5, HTTP/1.1 keep-alive, and every page
// answered after a delay drawn at random from 0 to twice the delay its path names. The
// draws come from a fixed seed and depend on the page alone, so every tool meets the
// same delays whatever order it asks in.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/page_source.h"

namespace bench_support {

// The delay of page index on a site whose mean delay is meanMillis: 0 to 2 x meanMillis.
int32_t DrawnDelayMillis(int32_t index, int32_t meanMillis);

class VaryingPageServer : public PageSource {
 public:
  VaryingPageServer() = default;
  // Closes every connection and waits for the threads that served them.
  ~VaryingPageServer() override;
  VaryingPageServer(const VaryingPageServer&) = delete;
  VaryingPageServer& operator=(const VaryingPageServer&) = delete;

  // False when no port on 127.0.0.1 could be had.
  bool Start();
  std::string Origin() const override;
  int64_t PagesServed() const override { return pagesServed_.load(); }
  void ResetCount() override { pagesServed_ = 0; }

 private:
  struct Connection {
    int socket = -1;
    std::shared_ptr<std::atomic<bool>> ended;
    std::thread thread;
  };

  void AcceptConnections();
  void Serve(int socket);
  // Answers one request head; false when the connection is to close after it.
  bool Answer(int socket, const std::string& head);
  // Joins the threads of closed connections and closes their sockets.
  void ReapEnded();

  int listenSocket_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<Connection> connections_;  // guarded by mutex_
  std::atomic<int64_t> pagesServed_{0};
};

}  // namespace bench_support
