// Add URL: the addresses typed into the box go to the end of the address list.
#include <string>
#include <vector>

#include "databank/data.h"
#include "mainwindow/address_box.h"
#include "mainwindow/indexer.h"
#include "project/org.h"

namespace Window {

void Indexer::AddURL(std::string& boxText) {
  Org::NewProjectDatabank(kProject, "URL list");
  boxText += ",";
  std::vector<std::string> addresses = SplitAddressBox(boxText);
  for (const std::string& address : addresses) Org::AddToProjectList(kProject, "URL list", address);
  // The count of addresses in the box, not the length of the list: it is what the
  // next start reads as the scan count.
  Data::Set(Org::ProjectDatabankPath(kProject, "URL list"), "Number of entries",
            std::to_string(addresses.size()));
}

int32_t AppendToAddressList(const std::vector<std::string>& boxTexts) {
  std::vector<std::string> entries;
  for (const std::string& text : boxTexts) {
    for (std::string& address : SplitAddressBox(text + ",")) entries.push_back(std::move(address));
  }
  return AppendEntriesToAddressList(entries);
}

int32_t AppendEntriesToAddressList(const std::vector<std::string>& entries) {
  Org::NewProjectDatabank(kProject, "URL list");
  for (const std::string& entry : entries) Org::AddToProjectList(kProject, "URL list", entry);
  std::string list = Org::ProjectDatabankPath(kProject, "URL list");
  int32_t length = Data::NextSerial(list, "File") - 1;
  Data::Set(list, "Number of entries", std::to_string(length));
  return length;
}

}  // namespace Window
