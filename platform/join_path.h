// Putting a file name into a folder, Windows form.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// folder, "\", name; no "\" is added when the folder ends in one already, as the root
// of a drive ("C:\") does. The name is taken as it stands.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace platform
