/*
 * Makes benchmark pages whose bytes depend on nothing but index and size, and converts between a
 * page's numbers and its path. PagePath writes size, delay and index in that order and
 * ParsePagePath reads them back in the same order, so the two must change together. No state is
 * kept between calls, so separate processes can each make the same page and compare.
 */
#include "bench/bench_pages.h"

#include <charconv>

namespace bench_support {

namespace {

// Takes the decimal digits at the front of text, up to the separator that must follow.
template <typename Number>
bool TakeNumber(std::string_view& text, std::string_view separator, Number& number) {
  // from_chars would take a leading minus sign for a signed number, so the first character must be
  // a digit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  const std::string_view rest = text.substr(static_cast<size_t>(end - text.data()));
  // A number too large for its type is refused here; text changes only on success.
  if (error != std::errc() || end == text.data() || !rest.starts_with(separator)) return false;
  text = rest.substr(separator.size());
  return true;
}

}  // namespace

std::string PageBytes(int32_t index, int64_t size) {
  const std::string head = "<html><body><p>Page " + std::to_string(index) + "</p><p>";
  const std::string tail = "</p></body></html>\n";
  std::string page = head;
  page.reserve(static_cast<size_t>(size));
  // A linear congruential sequence seeded by the index: cheap, and no two pages alike.
  uint32_t state = 2463534242u ^ static_cast<uint32_t>(index);
  // With index 7 the frame takes 28 + 19 = 47 bytes: size 48 gets one filler letter, while size 30
  // gets none and is cut by the resize.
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

std::optional<PageRequest> ParsePagePath(std::string_view path) {
  constexpr std::string_view kPrefix = "/pages/";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  path.remove_prefix(kPrefix.size());
  PageRequest request;
  if (!TakeNumber(path, "/", request.size) || !TakeNumber(path, "/", request.delayMillis) ||
      !TakeNumber(path, ".html", request.index) || !path.empty()) {
    return std::nullopt;
  }
  return request;
}

}  // namespace bench_support
