// Character sets of stored pages: which one a page declares, and its text in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace search {

// The charset parameter of a Content-Type value ("text/html; charset=ISO-8859-1"),
// lower case and without quotes; empty when there is none.
std::string CharsetOfContentType(std::string_view contentType);

// The page's bytes in UTF-8. charset is the declared label, empty when the page
// declares none: then bytes that are valid UTF-8 are taken as UTF-8. A byte order mark
// outweighs any label. Bytes that cannot be decoded as declared are read as Latin-1,
// which decodes any byte. Bytes already in UTF-8 are given back as they are, without a
// copy; others are decoded into decoded, which the result then views.
std::string_view DecodeToUtf8(std::string_view bytes, std::string_view charset, std::string& decoded);

std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace search
