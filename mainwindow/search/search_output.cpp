/*
 * Writes hits in the order given, as four-line blocks parted by blank lines or as one JSON array.
 * Both printers look up files by the hit's position, so files must hold at least as many entries
 * as hits.
 */
#include "mainwindow/search/search_output.h"

#include <ostream>

#include "mainwindow/cli/shown_text.h"
#include "mainwindow/display_text.h"
#include "mainwindow/search/charset.h"

namespace search {

Marks MarksFor(bool terminal) {
  if (terminal) return {"\x1b[1m", "\x1b[0m"};
  return {"[", "]"};
}

void PrintHits(const std::vector<Hit>& hits, const std::vector<std::string>& files, std::ostream& out) {
  for (size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    if (i > 0) out << "\n";
    out << hit.entry << "  " << (hit.title.empty() ? "(no title)" : hit.title) << "\n"
        << "   " << Window::Shown(hit.address) << "\n"
        << "   " << Window::Shown(files[i]) << "\n"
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
  // With no hits this gives "[]" on one line; otherwise the bracket closes on a line of its own.
  out << (hits.empty() ? "]\n" : "\n]\n");
}

std::string JsonString(const std::string& text) {
  // The choice is made for the whole text: one malformed byte has every byte read as Latin-1, even
  // those that form valid UTF-8.
  return Window::JsonString(Window::IsUtf8(text) ? text : Latin1ToUtf8(text));
}

}  // namespace search
