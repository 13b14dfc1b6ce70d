// Reads a page's markup in one pass, as a browser's tokenizer does, and tells a handler
// what it meets: text, tags and the content of elements whose content is not markup
// (scripts, styles, titles). No tree is built: what the index needs from a page is its
// text in order, and where blocks part it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace search {

struct HtmlTag {
  std::string name;  // lower case
  bool end = false;
  bool selfClosing = false;
  std::string_view attributes;  // the source between the name and the tag's '>'

  // The value of the attribute, references decoded; nullopt when the tag has none.
  std::optional<std::string> Attribute(std::string_view attributeName) const;
};

class HtmlHandler {
 public:
  virtual ~HtmlHandler() = default;
  // Text between tags; references marks text whose character references are still to
  // be decoded (not so in CDATA sections).
  virtual void Text(std::string_view raw, bool references) = 0;
  virtual void Tag(const HtmlTag& tag) = 0;
  // The content of an element whose content is text, not markup: script, style, title,
  // textarea and the like; the element's tag came just before. references as for Text.
  virtual void ElementText(std::string_view element, std::string_view content, bool references) = 0;
};

// Reads the whole of utf8, telling handler in order. Comments, doctypes and processing
// instructions are passed over; a tag cut off by the end of the text is dropped.
void ScanHtml(std::string_view utf8, HtmlHandler& handler);

}  // namespace search
