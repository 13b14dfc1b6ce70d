// Where the compared programs fetch the bench's pages from: the bench's own server or
// a real web server serving the same bytes, with a count of the pages it sent.
#pragma once

#include <cstdint>
#include <string>

namespace bench_support {

class PageSource {
 public:
  virtual ~PageSource() = default;
  // "http://127.0.0.1:PORT"
  virtual std::string Origin() const = 0;
  // Pages sent since the last ResetCount.
  virtual int64_t PagesServed() const = 0;
  virtual void ResetCount() = 0;
};

}  // namespace bench_support
