// Resource addresses: "zel://" + this machine's local ID + "/" + a file's full path.
#pragma once

#include <string>

namespace Org::detail {

// An entry holding ":/" (a web address, or a resource address already) as it is; any
// other entry, a file name or path, as the resource address of that file. Empty when
// the entry names no file (the empty text, a folder such as "sub\"): an address of
// nothing would be a list entry that nobody can use.
std::string ResourceAddress(const std::string& entry);

}  // namespace Org::detail
