#include "mainwindow/search/packed_text.h"

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <new>

namespace search {

namespace {

constexpr int kPackLevel = 1;
// A frame starts with these bytes. As the length that leads the zlib form they would
// be a text of about 4 GB, far more than the part of a page that is indexed.
constexpr char kFrameMagic[] = "\x28\xB5\x2F\xFD";
constexpr size_t kMagicBytes = 4;

constexpr size_t kLengthBytes = 4;
// No deflate stream grows more than this when inflated.
constexpr uint64_t kMaxDeflateInflation = 1032;
// Nor a zstd frame: a 4-byte block can stand for 128 KB of one byte repeated.
constexpr uint64_t kMaxFrameInflation = 32768;

std::optional<std::string> UnpackFrame(std::string_view packed) {
  const unsigned long long length = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (length == ZSTD_CONTENTSIZE_UNKNOWN || length == ZSTD_CONTENTSIZE_ERROR ||
      length > packed.size() * kMaxFrameInflation)
    return std::nullopt;
  std::string text(length, '\0');
  const size_t made = ZSTD_decompress(text.data(), text.size(), packed.data(), packed.size());
  if (ZSTD_isError(made) || made != length) return std::nullopt;
  return text;
}

std::optional<std::string> UnpackDeflate(std::string_view packed) {
  if (packed.size() < kLengthBytes) return std::nullopt;
  uLongf length = 0;
  for (size_t i = 0; i < kLengthBytes; ++i)
    length |= static_cast<uLongf>(static_cast<unsigned char>(packed[i])) << (8 * i);
  if (length > (packed.size() - kLengthBytes) * kMaxDeflateInflation) return std::nullopt;
  std::string text(length, '\0');
  uLongf made = length;
  int result =
      uncompress(reinterpret_cast<Bytef*>(text.data()), &made,
                 reinterpret_cast<const Bytef*>(packed.data() + kLengthBytes), packed.size() - kLengthBytes);
  if (result != Z_OK || made != length) return std::nullopt;
  return text;
}

}  // namespace

TextPacker::TextPacker() : context_(ZSTD_createCCtx()) {
  if (context_ == nullptr) throw std::bad_alloc();
}

TextPacker::~TextPacker() { ZSTD_freeCCtx(context_); }

std::string_view TextPacker::Pack(std::string_view text) {
  if (packed_.size() < ZSTD_compressBound(text.size())) packed_.resize(ZSTD_compressBound(text.size()));
  const size_t made =
      ZSTD_compressCCtx(context_, packed_.data(), packed_.size(), text.data(), text.size(), kPackLevel);
  // With room for the bound, only a failed allocation fails.
  if (ZSTD_isError(made)) throw std::bad_alloc();
  return std::string_view(packed_).substr(0, made);
}

std::optional<std::string> UnpackText(std::string_view packed) {
  if (packed.starts_with(std::string_view(kFrameMagic, kMagicBytes))) return UnpackFrame(packed);
  return UnpackDeflate(packed);
}

}  // namespace search
