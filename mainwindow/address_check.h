// The addresses that the window's Add dialog takes: split as the Add URL box splits
// them, checked one by one by the rules of `tarnwick add`, the accepted ones appended
// to the address list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Window {

struct Refusal {
  std::string address;
  std::string reason;
};

struct AddedAddresses {
  std::vector<std::string> accepted;  // appended as stored, in the order given
  std::vector<Refusal> refused;
  int32_t listLength = 0;  // of the address list afterwards; 0 when nothing was appended
};

// Splits text at commas and line ends, drops blank pieces, and appends every accepted
// address to the address list, setting "Number of entries" to the list's length. With
// nothing accepted the list is left as it is.
AddedAddresses AddAddresses(const std::string& text);

}  // namespace Window
