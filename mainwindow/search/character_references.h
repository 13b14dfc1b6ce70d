// Character references in the text of a page: "&amp;", "&eacute;", "&#233;", "&#xE9;", and
// the old names that browsers read without their ';' ("&copy 2024").
#pragma once

#include <string>
#include <string_view>

namespace search {

// Appends raw, UTF-8 text of a page, to out with every character reference in it
// replaced by what it stands for, as browsers read text between tags. A '&' that starts
// no reference stays as it is.
void AppendDecodedText(std::string_view raw, std::string& out);

}  // namespace search
