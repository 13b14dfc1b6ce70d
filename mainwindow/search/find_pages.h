// A search of the stored pages for the window: what a query finds, or what to tell the
// user instead, in place of `tarnwick search`'s output and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace search {

struct PageMatch {
  int32_t entry = 0;
  std::string snippet;  // the matched words between the marks given
};

struct FoundPages {
  enum class Outcome { kFound, kBadQuery, kUnavailable };
  Outcome outcome = Outcome::kFound;
  std::vector<PageMatch> matches;  // best first
  std::string message;             // for a bad query or an index that cannot be read
};

struct FindRequest {
  std::string query;
  std::string indexHostPath;
  int limit = 500;
  std::string open = "[";  // around each matched word of a snippet
  std::string close = "]";
};

// Waits for another program's lock on the index a moment at most.
FoundPages FindPages(const FindRequest& request);

}  // namespace search
