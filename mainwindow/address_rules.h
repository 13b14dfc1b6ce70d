// What `tarnwick add` and the window's Add dialog accept as a web address: only what
// a scan can fetch, so that a mistyped word never waits in the list to fail later.
#pragma once

#include <string>
#include <string_view>

namespace Window {

struct AddressCheck {
  bool accepted = false;
  // Accepted: the address to store. Refused: why, as a sentence for the user.
  std::string text;
};

// Blanks around the address are ignored. An http or https address is kept as typed;
// host[:port]/path and host:port without a scheme get "http://" in front; any other
// scheme, a bare word, a file path or a control character is refused.
AddressCheck CheckAddress(std::string_view typed);

}  // namespace Window
