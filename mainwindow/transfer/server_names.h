// The server of an address as "host:port", so that fetches to one server can be
// counted; empty when the address does not parse (its fetch then fails on its own).
// The addresses of a scan mostly come in runs to one server: an address in plain form
// whose scheme and authority read exactly as the last one's has its server without
// being parsed again.
#pragma once

#include <string>

namespace transfer {

class ServerNames {
 public:
  std::string Of(const std::string& url);

 private:
  std::string lastPrefix_;  // scheme and authority of the last plain address parsed
  std::string lastServer_;
};

}  // namespace transfer
