#include "mainwindow/search/search_output.h"

#include <ostream>

#include "mainwindow/search/charset.h"

namespace search {

namespace {

// Control characters of an address or path shown as \xHH, as the scan's progress lines
// do. Titles and snippets hold none: the index keeps no control characters of a page.
std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

Marks MarksFor(bool terminal) {
  if (terminal) return {"\x1b[1m", "\x1b[0m"};
  return {"[", "]"};
}

void PrintHits(const std::vector<Hit>& hits, const std::vector<std::string>& files, std::ostream& out) {
  for (size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    if (i > 0) out << "\n";
    out << hit.entry << "  " << (hit.title.empty() ? "(no title)" : hit.title) << "\n"
        << "   " << Printable(hit.address) << "\n"
        << "   " << Printable(files[i]) << "\n"
        << "   " << hit.snippet << "\n";
  }
}

void PrintHitsAsJson(const std::vector<Hit>& hits, const std::vector<std::string>& files, std::ostream& out) {
  out << "[";
  for (size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    out << (i > 0 ? ",\n " : "\n ") << "{\"entry\": " << hit.entry << ", \"title\": " << JsonString(hit.title)
        << ", \"address\": " << JsonString(hit.address) << ", \"file\": " << JsonString(files[i])
        << ", \"snippet\": " << JsonString(hit.snippet) << "}";
  }
  out << (hits.empty() ? "]\n" : "\n]\n");
}

std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string utf8 = IsValidUtf8(text) ? text : Latin1ToUtf8(text);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace search
