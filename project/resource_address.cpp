/*
 * Turns a list entry into an address; the ":/" test comes first, so an address is never resolved
 * as a path.
 */
#include "project/resource_address.h"

#include "databank/data.h"
#include "project/lookup_reuse.h"

namespace Org::detail {

std::string ResourceAddress(const std::string& entry) {
  if (entry.find(":/") != std::string::npos) return entry;
  std::string path = Data::ResolveDatabankPath(entry);
  if (path.empty()) return {};
  return "zel://" + LocalIdForAddresses() + "/" + path;
}

}  // namespace Org::detail
