#include "project/resource_address.h"

#include "databank/data.h"
#include "status/status.h"

namespace Org::detail {

std::string ResourceAddress(const std::string& entry) {
  if (entry.find(":/") != std::string::npos) return entry;
  std::string path = Data::ResolveDatabankPath(entry);
  if (path.empty()) return {};
  return "zel://" + STATUS::RetrieveLocalId() + "/" + path;
}

}  // namespace Org::detail
