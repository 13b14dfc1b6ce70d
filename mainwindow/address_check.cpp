#include "mainwindow/address_check.h"

#include "mainwindow/address_box.h"
#include "mainwindow/indexer.h"

namespace Window {

std::optional<std::string> RefusalOf(const std::string& address) {
  for (const char* scheme : {"http://", "https://"}) {
    if (address.rfind(scheme, 0) == 0) {
      if (address.size() == std::string(scheme).size()) return "no host after " + std::string(scheme);
      return std::nullopt;
    }
  }
  return "not an http:// or https:// address";
}

AddedAddresses AddAddresses(const std::string& text) {
  AddedAddresses added;
  for (std::string& address : SplitAddressBox(text + ",")) {
    if (std::optional<std::string> reason = RefusalOf(address)) {
      added.refused.push_back({std::move(address), std::move(*reason)});
    } else {
      added.accepted.push_back(std::move(address));
    }
  }
  if (!added.accepted.empty()) added.listLength = AppendToAddressList(added.accepted);
  return added;
}

}  // namespace Window
