#include "mainwindow/search/packed_text.h"

#include <zlib.h>

#include <cstdint>
#include <new>

namespace search {

namespace {

// The text's length leads, in four bytes, lowest first.
constexpr size_t kLengthBytes = 4;
constexpr uint64_t kMaxText = 0xFFFFFFFFu;
// No deflate stream grows more than this when inflated.
constexpr uint64_t kMaxInflation = 1032;
// The fastest level: the text is packed once per page as the scan goes, and any level
// reads back alike.
constexpr int kPackLevel = Z_BEST_SPEED;

}  // namespace

std::string PackText(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  uLongf packedLength = compressBound(text.size());
  std::string packed(kLengthBytes + packedLength, '\0');
  for (size_t i = 0; i < kLengthBytes; ++i) packed[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(packed.data() + kLengthBytes), &packedLength,
                reinterpret_cast<const Bytef*>(text.data()), text.size(), kPackLevel) != Z_OK)
    throw std::bad_alloc();
  packed.resize(kLengthBytes + packedLength);
  return packed;
}

std::optional<std::string> UnpackText(std::string_view packed) {
  if (packed.size() < kLengthBytes) return std::nullopt;
  uLongf length = 0;
  for (size_t i = 0; i < kLengthBytes; ++i)
    length |= static_cast<uLongf>(static_cast<unsigned char>(packed[i])) << (8 * i);
  if (length > (packed.size() - kLengthBytes) * kMaxInflation) return std::nullopt;
  std::string text(length, '\0');
  uLongf made = length;
  int result =
      uncompress(reinterpret_cast<Bytef*>(text.data()), &made,
                 reinterpret_cast<const Bytef*>(packed.data() + kLengthBytes), packed.size() - kLengthBytes);
  if (result != Z_OK || made != length) return std::nullopt;
  return text;
}

}  // namespace search
