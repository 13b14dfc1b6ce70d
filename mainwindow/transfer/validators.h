// What a server said identifies the version of a page it sent: sent back with the
// next request, they let the server answer 304 when the page has not changed.
#pragma once

#include <string>

namespace transfer {

struct Validators {
  std::string etag;          // the ETag header, as sent
  std::string lastModified;  // the Last-Modified header, as sent

  bool empty() const { return etag.empty() && lastModified.empty(); }
  bool operator==(const Validators&) const = default;
};

}  // namespace transfer
