// nginx from the system, serving the bench's pages as static files: a web server that
// nobody here wrote. It runs with a configuration of its own from a folder of its own
// (document root, logs, temporary files), on a free loopback port, as root or not, and
// counts the pages it sent from its access log.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "bench/page_source.h"

namespace bench_support {

class NginxServer : public PageSource {
 public:
  // folder must exist and be empty; it holds everything nginx reads and writes.
  explicit NginxServer(std::string folder);
  // Stops nginx and waits for it.
  ~NginxServer() override;
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // Writes pages 1 to count of the given size, no delay, where PagePath names them.
  bool WritePages(int32_t count, int64_t size, std::string& problem);
  // Starts nginx and waits until it answers; false, and why, when nginx is not
  // installed or does not come up.
  bool Start(std::string& problem);

  std::string Origin() const override;
  int64_t PagesServed() const override;
  void ResetCount() override;

 private:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  bool WriteConfiguration(std::string& problem);
  bool AwaitAnswer(std::string& problem);
  std::string ErrorLogTail() const;
  int64_t LoggedPages() const;
  void Stop();

  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
  int64_t countedFrom_ = 0;  // access log bytes before the last ResetCount
};

}  // namespace bench_support
