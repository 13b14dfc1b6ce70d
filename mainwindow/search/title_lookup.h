// The titles of the stored pages, as the search index holds them: read in one query for
// a whole list, so that a list of 100,000 entries shows them at once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace search {

// The title of each indexed page that has one, by entry number. Without an index, or
// with one that cannot be read within a short wait, there are none: a title is never
// worth an error.
std::unordered_map<int32_t, std::string> StoredTitles(const std::string& indexHostPath);
// The same from the program's own index.
std::unordered_map<int32_t, std::string> StoredTitles();

}  // namespace search
