// Page text as the index keeps it: compressed, since the engine reads it back only to
// cut snippets and to take a replaced page's words out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ZSTD_CCtx_s;

namespace search {

// Packs as zstd frames at a fast level: the text is packed once per page as the scan goes,
// beside the transfers, and zstd takes less than half zlib's time for as small a result.
// Its context and output buffer are kept from page to page.
class TextPacker {
 public:
  TextPacker();
  ~TextPacker();
  TextPacker(const TextPacker&) = delete;
  TextPacker& operator=(const TextPacker&) = delete;

  // Valid until the next Pack.
  std::string_view Pack(std::string_view text);

 private:
  ZSTD_CCtx_s* context_;
  std::string packed_;
};

// The text of a zstd frame that Pack made, or of the zlib form that indexes made before:
// the text's length in four bytes, lowest first, then its deflate stream. nullopt when
// packed is neither.
std::optional<std::string> UnpackText(std::string_view packed);

}  // namespace search
