// What the scan benchmark needs of a page server: where it listens, and how many pages
// it sent, so a run that fetched nothing (or too much) shows.
#pragma once

#include <cstdint>
#include <string>

namespace bench_support {

class PageSource {
 public:
  virtual ~PageSource() = default;
  // "http://127.0.0.1:PORT"
  virtual std::string Origin() const = 0;
  virtual int64_t PagesServed() const = 0;
  virtual void ResetCount() = 0;
};

}  // namespace bench_support
