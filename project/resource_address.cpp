#include "project/resource_address.h"

#include "databank/data.h"
#include "status/status.h"

namespace Org::detail {

std::string ResourceAddress(const std::string& entry) {
  if (entry.find(":/") != std::string::npos) return entry;
  return "zel://" + STATUS::RetrieveLocalId() + "/" + Data::ResolveDatabankPath(entry);
}

}  // namespace Org::detail
