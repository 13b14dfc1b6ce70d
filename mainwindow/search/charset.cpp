#include "mainwindow/search/charset.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "mainwindow/display_text.h"

namespace search {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r\n\f\"'";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Browsers read pages labelled Latin-1 or ASCII as windows-1252, whose printable
// characters at 0x80-0x9F pages written on Windows use.
std::string IconvName(std::string_view label) {
  static constexpr std::array<std::string_view, 9> kWindows1252 = {
      "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "us-ascii", "ascii", "cp1252", "x-cp1252"};
  if (std::find(kWindows1252.begin(), kWindows1252.end(), label) != kWindows1252.end()) return "WINDOWS-1252";
  return std::string(label);
}

// The bytes in UTF-8 as the named character set decodes them; false when iconv does
// not know the set or the bytes are not valid in it.
bool Iconv(std::string_view bytes, const std::string& from, std::string& out) {
  iconv_t converter = iconv_open("UTF-8", from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* to = out.data();
  size_t toLeft = out.size();
  bool whole = iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) &&
               iconv(converter, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  out.resize(out.size() - toLeft);
  return whole && inLeft == 0;
}

// The encoding a byte order mark names and the mark's length; empty when none.
std::pair<std::string, size_t> ByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {"UTF-8", 3};
  if (bytes.starts_with("\xFF\xFE")) return {"UTF-16LE", 2};
  if (bytes.starts_with("\xFE\xFF")) return {"UTF-16BE", 2};
  return {"", 0};
}

// How many bytes lead bytes that are ASCII: most of a page's markup and, in many
// languages, of its text. Looked at eight at a time.
size_t AsciiPrefixLength(std::string_view bytes) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= bytes.size(); at += sizeof(uint64_t)) {
    uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + at, sizeof eight);
    if ((eight & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

std::string CharsetOfContentType(std::string_view contentType) {
  std::string lower = Lower(contentType);
  size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string_view value = std::string_view(lower).substr(at + 8);
  return std::string(Trim(value.substr(0, value.find(';'))));
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string_view DecodeToUtf8(std::string_view bytes, std::string_view charset, std::string& decoded) {
  auto [marked, markLength] = ByteOrderMark(bytes);
  bytes.remove_prefix(markLength);
  std::string from = marked.empty() ? IconvName(Lower(Trim(charset))) : marked;
  if (from.empty() || from == "utf-8" || from == "utf8" || from == "UTF-8") {
    if (Window::IsUtf8(bytes.substr(AsciiPrefixLength(bytes)))) return bytes;
  } else if (Iconv(bytes, from, decoded)) {
    return decoded;
  }
  decoded = Latin1ToUtf8(bytes);
  return decoded;
}

}  // namespace search
