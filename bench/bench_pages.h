// The pages that the scan benchmark serves: every tool that fetches page i of a given
// size must store exactly these bytes, so stored files can be checked byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bench_support {

// Page number index, size bytes long: a small HTML frame around filler letters that
// differ from page to page; cut to size when the frame alone is longer.
std::string PageBytes(int32_t index, int64_t size);

// "/pages/10240/20/7.html": page 7 of 10,240 bytes, answered after 20 ms. The last
// path segment is the page's file name, as wget and curl name the stored file.
std::string PagePath(int32_t index, int64_t size, int32_t delayMillis);

// What a path that PagePath made names; nullopt for any other path.
struct PageRequest {
  int32_t index = 0;
  int64_t size = 0;
  int32_t delayMillis = 0;
  bool operator==(const PageRequest&) const = default;
};
std::optional<PageRequest> ParsePagePath(std::string_view path);

}  // namespace bench_support
