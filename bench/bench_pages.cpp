#include "bench/bench_pages.h"

namespace bench_support {

std::string PageBytes(int32_t index, int64_t size) {
  const std::string head = "<html><body><p>Page " + std::to_string(index) + "</p><p>";
  const std::string tail = "</p></body></html>\n";
  std::string page = head;
  page.reserve(static_cast<size_t>(size));
  // A linear congruential sequence seeded by the index: cheap, and no two pages alike.
  uint32_t state = 2463534242u ^ static_cast<uint32_t>(index);
  const int64_t fillerEnd = size - static_cast<int64_t>(tail.size());
  while (static_cast<int64_t>(page.size()) < fillerEnd) {
    state = state * 1664525u + 1013904223u;
    page.push_back(static_cast<char>('a' + (state >> 24) % 26));
  }
  page += tail;
  page.resize(static_cast<size_t>(size));
  return page;
}

std::string PagePath(int32_t index, int64_t size, int32_t delayMillis) {
  return "/pages/" + std::to_string(size) + "/" + std::to_string(delayMillis) + "/" + std::to_string(index) +
         ".html";
}

}  // namespace bench_support
