/*
 * Sorts the pieces of the typed text into accepted and refused, then appends the accepted ones in
 * a single call.
 */
#include "mainwindow/address_check.h"

#include "mainwindow/address_box.h"
#include "mainwindow/address_rules.h"
#include "mainwindow/indexer.h"

namespace Window {

AddedAddresses AddAddresses(const std::string& text) {
  AddedAddresses added;
  for (std::string& address : SplitAddressBox(text + ",")) {
    // The check's text is the address to store when accepted, otherwise the reason.
    AddressCheck check = CheckAddress(address);
    if (check.accepted) {
      added.accepted.push_back(std::move(check.text));
    } else {
      added.refused.push_back({std::move(address), std::move(check.text)});
    }
  }
  if (!added.accepted.empty()) added.listLength = AppendEntriesToAddressList(added.accepted);
  return added;
}

}  // namespace Window
