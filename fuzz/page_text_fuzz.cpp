// The text of arbitrary page bytes: whatever the markup, the extraction ends, and the
// title and the body are UTF-8 with every run of blanks and control characters made one
// blank, none at either end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "mainwindow/display_text.h"
#include "mainwindow/search/page_text.h"

namespace {

void CheckCollapsed(std::string_view text) {
  FUZZ_CHECK(Window::IsUtf8(text));
  FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    FUZZ_CHECK(c > 0x20 || (c == ' ' && text[i + 1] != ' '));
    FUZZ_CHECK(c != 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::string_view contentType : {"", "text/html; charset=utf-8"}) {
    search::PageText text = search::ExtractPageText(bytes, contentType);
    CheckCollapsed(text.title);
    CheckCollapsed(text.body);
  }
  return 0;
}
