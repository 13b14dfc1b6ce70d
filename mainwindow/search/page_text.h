// What of a stored page is searched: its title and the text a reader sees, in UTF-8,
// without scripts, styles or markup.
#pragma once

#include <string>
#include <string_view>

namespace search {

struct PageText {
  std::string title;
  std::string body;
};

// bytes as stored; contentType is the Content-Type header it came with, empty when
// unknown. The character set is the header's, else the one a <meta> element in the
// page's first 1024 bytes declares.
PageText ExtractPageText(std::string_view bytes, std::string_view contentType);

// The character set a <meta> element declares in the page's first 1024 bytes, lower
// case; empty when none does.
std::string MetaCharset(std::string_view bytes);

}  // namespace search
