#include "mainwindow/search/character_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace search {

namespace {

struct NamedReference {
  std::string_view name;  // without its '&'; with its ';' unless it is one of the old ones
  std::string_view text;
};

constexpr NamedReference kNamedReferences[] = {
#include "mainwindow/search/named_references.inc"
};

// The longest name in the table, ';' included.
constexpr size_t kLongestName = 32;

constexpr char32_t kReplacement = 0xFFFD;

// Numeric references to 0x80-0x9F mean the windows-1252 characters of those bytes, as
// pages written on Windows intend; zero where that byte has none.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlphanumeric(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// What a numeric reference to code stands for: no NUL, surrogate or number past
// Unicode comes through.
char32_t NumericCharacter(uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  if (code >= 0x80 && code <= 0x9F && kWindows1252[code - 0x80] != 0) return kWindows1252[code - 0x80];
  return code;
}

// The numeric reference at the start of text, which follows "&#"; its length, or 0 when
// no digit follows.
size_t DecodeNumeric(std::string_view text, std::string& out) {
  const bool hex = !text.empty() && (text[0] == 'x' || text[0] == 'X');
  size_t at = hex ? 1 : 0;
  const size_t firstDigit = at;
  uint32_t code = 0;
  for (; at < text.size() && (hex ? IsHexDigit(text[at]) : IsDigit(text[at])); ++at) {
    // Past Unicode already: more digits cannot bring it back.
    if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<uint32_t>(HexValue(text[at]));
  }
  if (at == firstDigit) return 0;
  if (at < text.size() && text[at] == ';') ++at;
  AppendUtf8(NumericCharacter(code), out);
  return at;
}

const NamedReference* FindNamed(std::string_view name) {
  auto found =
      std::lower_bound(std::begin(kNamedReferences), std::end(kNamedReferences), name,
                       [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
  return found != std::end(kNamedReferences) && found->name == name ? found : nullptr;
}

// The named reference at the start of text, which follows "&": the longest name of the
// table that the text begins with. Its length, or 0 when none.
size_t DecodeNamed(std::string_view text, std::string& out) {
  size_t run = 0;
  while (run < text.size() && run < kLongestName && IsAlphanumeric(text[run])) ++run;
  if (run < text.size() && text[run] == ';') ++run;
  for (size_t length = run; length > 0; --length) {
    if (const NamedReference* found = FindNamed(text.substr(0, length))) {
      out += found->text;
      return length;
    }
  }
  return 0;
}

}  // namespace

void AppendDecodedText(std::string_view raw, std::string& out) {
  size_t at = 0;
  while (at < raw.size()) {
    const void* found = std::memchr(raw.data() + at, '&', raw.size() - at);
    const size_t amp = found ? static_cast<size_t>(static_cast<const char*>(found) - raw.data()) : raw.size();
    out.append(raw, at, amp - at);
    if (amp == raw.size()) return;
    std::string_view rest = raw.substr(amp + 1);
    size_t length =
        !rest.empty() && rest[0] == '#' ? DecodeNumeric(rest.substr(1), out) : DecodeNamed(rest, out);
    if (length == 0) {
      out += '&';
      at = amp + 1;
    } else {
      at = amp + 1 + length + (rest[0] == '#' ? 1 : 0);
    }
  }
}

}  // namespace search
