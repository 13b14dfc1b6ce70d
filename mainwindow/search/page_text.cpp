#include "mainwindow/search/page_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "mainwindow/search/character_references.h"
#include "mainwindow/search/charset.h"
#include "mainwindow/search/html_scanner.h"

namespace search {

namespace {

// Browsers look this far into a page for the character set it declares.
constexpr size_t kCharsetPrescanBytes = 1024;

template <size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that run on inside a line of text: their edges do not part words.
bool IsInline(std::string_view name) {
  static constexpr std::array<std::string_view, 26> kInline = {
      "a",     "abbr", "b", "bdi", "bdo",  "cite",  "code",   "data", "dfn", "em",   "font", "i",   "kbd",
      "label", "mark", "q", "s",   "samp", "small", "strong", "sub",  "sup", "time", "u",    "var", "span"};
  return OneOf(name, kInline);
}

// Elements that belong in a page's head: they, and blanks, leave it open; any other
// tag or text starts the body, as a browser's parser closes the head then.
bool BelongsInHead(std::string_view name) {
  static constexpr std::array<std::string_view, 13> kHead = {
      "html",  "head",  "base",   "basefont", "bgsound",  "link",    "meta",
      "title", "style", "script", "noscript", "template", "noframes"};
  return OneOf(name, kHead);
}

// Elements whose text a reader sees, of those whose content is not markup.
bool ShowsText(std::string_view name) {
  return name == "title" || name == "textarea" || name == "xmp" || name == "plaintext";
}

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f") == std::string_view::npos;
}

// The bytes a separator can start with (see TextCollector): the rest are passed over at
// one look each.
constexpr std::array<bool, 256> kMayStartSeparator = [] {
  std::array<bool, 256> may{};
  for (int c = 0; c <= 0x20; ++c) may[c] = true;
  may[0x7F] = may[0xC2] = may[0xEF] = true;
  return may;
}();

// Whether the eight bytes at bytes are all from '!' to '~', which no separator starts
// with: most of a page's text is passed over eight bytes at a look.
bool AllPrintableAscii(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t eight = 0;
  std::memcpy(&eight, bytes, sizeof eight);
  // A byte below '!' borrows into its high bit; one above '~' carries into it.
  const uint64_t below = (eight - kOnes * 0x21) & ~eight;
  const uint64_t above = (eight + kOnes * (0x7F - 0x7E)) | eight;
  return ((below | above) & kHighBits) == 0;
}

// Text gathered with every run of blanks and control characters made one blank.
class TextCollector {
 public:
  void Add(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      size_t length = SeparatorLength(text, i);
      if (length > 0) {
        Break();
        i += length;
        continue;
      }
      size_t run = RunEnd(text, i + 1);
      if (pendingBlank_ && !text_.empty()) text_ += ' ';
      pendingBlank_ = false;
      text_.append(text, i, run - i);
      i = run;
    }
  }
  void Break() { pendingBlank_ = true; }
  std::string Take() { return std::move(text_); }

 private:
  // Where the run of other characters from i ends: the first separator, else the end.
  static size_t RunEnd(std::string_view text, size_t i) {
    while (i + sizeof(uint64_t) <= text.size() && AllPrintableAscii(text.data() + i)) i += sizeof(uint64_t);
    for (; i < text.size(); ++i) {
      if (kMayStartSeparator[static_cast<unsigned char>(text[i])] && SeparatorLength(text, i) > 0) break;
    }
    return i;
  }

  // The length of the blank or control character at i; 0 for any other.
  static size_t SeparatorLength(std::string_view text, size_t i) {
    unsigned char c = text[i];
    if (c <= 0x20 || c == 0x7F) return 1;
    // U+FFFD: what stands for a NUL or a character that could not be decoded.
    if (c == 0xEF && text.substr(i, 3) == "\xEF\xBF\xBD") return 3;
    // U+0080 to U+009F, the C1 controls: a terminal would obey them.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return 2;
    return 0;
  }

  std::string text_;
  bool pendingBlank_ = false;
};

// The title and the text a reader sees: the body's text, without scripts, styles,
// templates, noscript or markup.
class PageTextHandler : public HtmlHandler {
 public:
  void Text(std::string_view raw, bool references) override {
    if (templateDepth_ > 0) return;
    std::string_view text = Decoded(raw, references);
    if (!inBody_ && IsBlankText(text)) return;
    inBody_ = true;
    body_.Add(text);
  }

  void Tag(const HtmlTag& tag) override {
    if (tag.name == "template") {
      if (!tag.end) {
        ++templateDepth_;
      } else if (templateDepth_ > 0) {
        --templateDepth_;
      }
      return;
    }
    if (templateDepth_ > 0) return;
    if (!tag.end && !BelongsInHead(tag.name)) inBody_ = true;
    if (!IsInline(tag.name)) body_.Break();
  }

  void ElementText(std::string_view element, std::string_view content, bool references) override {
    if (templateDepth_ > 0 || !ShowsText(element)) return;
    std::string_view text = Decoded(content, references);
    if (element == "title" && !titleSeen_) {
      titleSeen_ = true;
      title_.Add(text);
    }
    if (inBody_) body_.Add(text);
  }

  PageText Take() { return {title_.Take(), body_.Take()}; }

 private:
  std::string_view Decoded(std::string_view raw, bool references) {
    if (!references || raw.find('&') == std::string_view::npos) return raw;
    decoded_.clear();
    AppendDecodedText(raw, decoded_);
    return decoded_;
  }

  TextCollector title_;
  TextCollector body_;
  bool inBody_ = false;
  bool titleSeen_ = false;
  int templateDepth_ = 0;
  std::string decoded_;
};

// The charset the first <meta> element that declares one names: charset="..." or
// http-equiv="Content-Type" content="...; charset=...".
class MetaCharsetHandler : public HtmlHandler {
 public:
  void Text(std::string_view, bool) override {}
  void ElementText(std::string_view, std::string_view, bool) override {}
  void Tag(const HtmlTag& tag) override {
    if (!charset_.empty() || tag.end || tag.name != "meta") return;
    charset_ = CharsetOfContentType("charset=" + tag.Attribute("charset").value_or(""));
    if (charset_.empty()) charset_ = CharsetOfContentType(tag.Attribute("content").value_or(""));
  }
  std::string Take() { return std::move(charset_); }

 private:
  std::string charset_;
};

}  // namespace

std::string MetaCharset(std::string_view bytes) {
  MetaCharsetHandler handler;
  ScanHtml(bytes.substr(0, kCharsetPrescanBytes), handler);
  std::string charset = handler.Take();
  // A page that says UTF-16 in its own ASCII bytes cannot be UTF-16.
  if (charset.starts_with("utf-16")) return "utf-8";
  return charset;
}

PageText ExtractPageText(std::string_view bytes, std::string_view contentType) {
  std::string charset = CharsetOfContentType(contentType);
  if (charset.empty()) charset = MetaCharset(bytes);
  std::string decoded;
  PageTextHandler handler;
  ScanHtml(DecodeToUtf8(bytes, charset, decoded), handler);
  return handler.Take();
}

}  // namespace search
