// Page text as the index keeps it: compressed, since the engine reads it back only to
// cut snippets and to take a replaced page's words out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace search {

std::string PackText(std::string_view text);
// nullopt when packed is not what PackText made.
std::optional<std::string> UnpackText(std::string_view packed);

}  // namespace search
