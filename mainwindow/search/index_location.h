// Where the search index lies: beside the page files, in the program directory.
#pragma once

#include <optional>
#include <string>

namespace search {

// The index file's host path; nullopt when the program directory has no place on
// this host.
std::optional<std::string> IndexHostPath();

}  // namespace search
