// A loopback HTTP server for the scan benchmark: answers every path that PagePath
// makes with PageBytes, after the delay the path names, and counts the pages it
// served, so a run that fetched nothing (or too much) shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "bench/page_source.h"

namespace httplib {
class Server;
}

namespace bench_support {

class PageServer : public PageSource {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // False when no port on 127.0.0.1 could be had.
  bool Start();
  std::string Origin() const override;

  int64_t PagesServed() const override { return pagesServed_.load(); }
  void ResetCount() override { pagesServed_ = 0; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int listenSocket_ = -1;
  std::atomic<int64_t> pagesServed_{0};
};

}  // namespace bench_support
