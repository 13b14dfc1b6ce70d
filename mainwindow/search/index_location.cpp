/*
 * Joins the program directory and the index's file name, then asks for the host path.
 */
#include "mainwindow/search/index_location.h"

#include "mainwindow/search/search_index.h"
#include "platform/resolve.h"

namespace search {

std::optional<std::string> IndexHostPath() {
  return platform::HostPath(platform::ProgramDirectoryText() + "\\" + kIndexFileName);
}

}  // namespace search
