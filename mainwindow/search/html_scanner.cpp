/*
 * A cursor, at_, moves forward over the page: Run hands over the text up to the next '<', and
 * Markup decides from the bytes after it what stands there. The branch taken moves the cursor past
 * what it read, which is what makes the loop end. ReadTag only finds where a tag's attributes
 * stop; HtmlTag::Attribute parses them again on demand, through the same NextAttribute, so both
 * agree on where quotes close. The views handed out point into the page's text and hold only while
 * that text lives.
 */
#include "mainwindow/search/html_scanner.h"

#include <cstring>

#include "mainwindow/search/character_references.h"

namespace search {

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Only text is folded: lower must already be in lower case, or nothing matches.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// How the content of an element is read.
enum class ContentKind { kMarkup, kText, kTextWithReferences, kRestOfPage };

// Expects a lower case name, as ReadTag makes it. noscript counts as text, as in a browser that
// runs scripts.
ContentKind ContentOf(std::string_view name) {
  for (std::string_view raw : {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript"}) {
    if (name == raw) return ContentKind::kText;
  }
  if (name == "title" || name == "textarea") return ContentKind::kTextWithReferences;
  if (name == "plaintext") return ContentKind::kRestOfPage;
  return ContentKind::kMarkup;
}

// Where "</name" followed by a blank, '/' or '>' begins, from at; npos when nowhere.
size_t FindEndTag(std::string_view text, size_t at, std::string_view name) {
  while ((at = text.find("</", at)) != npos) {
    const size_t after = at + 2 + name.size();
    // The byte after the name must exist and end it, so "</scripts>" does not close a script.
    if (after < text.size() && EqualsIgnoringCase(text.substr(at + 2, name.size()), name) &&
        (IsBlank(text[after]) || text[after] == '/' || text[after] == '>'))
      return at;
    at += 2;
  }
  return npos;
}

// Both are views of the source, undecoded. An attribute without a value and one with an empty
// value look the same.
struct AttributeText {
  std::string_view name;
  std::string_view value;
};

// Reads the attribute at `at` of source, which starts after a tag's name; false when the
// tag ends first. The source may run past the tag: the attribute stops at its '>'.
bool NextAttribute(std::string_view source, size_t& at, AttributeText& attribute) {
  while (at < source.size() && (IsBlank(source[at]) || source[at] == '/')) ++at;
  if (at >= source.size() || source[at] == '>') return false;
  // The first byte is taken unchecked, so a call that returns true has moved at forward. A stray
  // '=' thus opens a name: "=a=b" gives the name "=a" and the value "b".
  const size_t nameStart = at++;
  while (at < source.size() && !IsBlank(source[at]) && source[at] != '/' && source[at] != '>' &&
         source[at] != '=')
    ++at;
  attribute.name = source.substr(nameStart, at - nameStart);
  attribute.value = {};
  // Blanks are passed with a second position, and at follows only when '=' comes next: "a = 1" is
  // one attribute, "a b=1" is two.
  size_t look = at;
  while (look < source.size() && IsBlank(source[look])) ++look;
  if (look >= source.size() || source[look] != '=') return true;
  at = look + 1;
  while (at < source.size() && IsBlank(source[at])) ++at;
  if (at < source.size() && (source[at] == '"' || source[at] == '\'')) {
    const size_t close = source.find(source[at], at + 1);
    // An unclosed quote takes the rest of the source and leaves at on its end, by which ReadTag
    // knows that the tag was cut off.
    const size_t end = close == npos ? source.size() : close;
    attribute.value = source.substr(at + 1, end - at - 1);
    at = close == npos ? end : close + 1;
    return true;
  }
  // A '/' does not end an unquoted value, so href=/a/b stays whole.
  const size_t valueStart = at;
  while (at < source.size() && !IsBlank(source[at]) && source[at] != '>') ++at;
  attribute.value = source.substr(valueStart, at - valueStart);
  return true;
}

class Scanner {
 public:
  Scanner(std::string_view page, HtmlHandler& handler) : page_(page), handler_(handler) {}

  void Run() {
    while (at_ < page_.size()) {
      const void* found = std::memchr(page_.data() + at_, '<', page_.size() - at_);
      const size_t open = found ? static_cast<size_t>(static_cast<const char*>(found) - page_.data()) : npos;
      const size_t textEnd = open == npos ? page_.size() : open;
      if (textEnd > at_) handler_.Text(page_.substr(at_, textEnd - at_), true);
      if (open == npos) return;
      at_ = open;
      Markup();
    }
  }

 private:
  // At a '<': a tag, a comment or the like, or a '<' that is text.
  void Markup() {
    const std::string_view rest = page_.substr(at_);
    if (rest.size() > 1 && IsLetter(rest[1])) return ReadTag(false);
    if (rest.size() > 2 && rest[1] == '/' && IsLetter(rest[2])) return ReadTag(true);
    if (rest.starts_with("</>")) return Skip(3);
    // Must come before the "<!" test below, which would end a comment at its first '>'. CDATA
    // outside svg and math does fall through to that test.
    if (rest.starts_with("<!--")) return Comment();
    if (rest.starts_with("<![CDATA[") && foreignDepth_ > 0) return CData();
    if (rest.starts_with("</") || rest.starts_with("<!") || rest.starts_with("<?")) return BogusComment();
    // Text can reach the handler in pieces: "a < b" arrives as "a ", "<" and " b".
    handler_.Text(rest.substr(0, 1), true);
    Skip(1);
  }

  void Skip(size_t bytes) { at_ += bytes; }
  void SkipTo(size_t position) { at_ = position == npos ? page_.size() : position; }

  void Comment() {
    size_t at = at_ + 4;
    // "<!-->" and "<!--->" end where they begin.
    if (page_.substr(at).starts_with(">")) return SkipTo(at + 1);
    if (page_.substr(at).starts_with("->")) return SkipTo(at + 2);
    while ((at = page_.find("--", at)) != npos) {
      if (page_.substr(at + 2).starts_with(">")) return SkipTo(at + 3);
      if (page_.substr(at + 2).starts_with("!>")) return SkipTo(at + 4);
      // One byte, not two, so that overlapping dashes count: in "<!--a--->" the "--" at 5 is
      // followed by "->", but the one at 6 is followed by '>' and closes.
      ++at;
    }
    SkipTo(npos);
  }

  void BogusComment() {
    const size_t close = page_.find('>', at_ + 2);
    SkipTo(close == npos ? npos : close + 1);
  }

  void CData() {
    const size_t start = at_ + 9;
    const size_t close = page_.find("]]>", start);
    const size_t end = close == npos ? page_.size() : close;
    // The flag is false because "&amp;" in a CDATA section stands for itself.
    handler_.Text(page_.substr(start, end - start), false);
    SkipTo(close == npos ? npos : close + 3);
  }

  void ReadTag(bool end) {
    size_t at = at_ + (end ? 2 : 1);
    tag_.name.clear();
    while (at < page_.size() && !IsBlank(page_[at]) && page_[at] != '/' && page_[at] != '>')
      tag_.name += Lower(page_[at++]);
    const size_t attributesStart = at;
    AttributeText attribute;
    // The attributes are read only to find the '>' that ends the tag: in <a title="x>y"> the first
    // one is inside quotes.
    while (NextAttribute(page_, at, attribute)) {
    }
    // Cut off by the end of the page: no tag.
    if (at >= page_.size()) return SkipTo(npos);
    tag_.end = end;
    tag_.selfClosing = page_[at - 1] == '/';
    tag_.attributes = page_.substr(attributesStart, at - attributesStart);
    // The cursor passes the tag first, because ElementContent takes at_ as the start of the
    // content.
    SkipTo(at + 1);
    Foreign();
    handler_.Tag(tag_);
    if (!end) ElementContent();
  }

  // Inside svg and math, CDATA sections are text.
  void Foreign() {
    if (tag_.name != "svg" && tag_.name != "math") return;
    if (tag_.end) {
      // A stray end tag must not take the depth below zero, or a later svg would not count.
      if (foreignDepth_ > 0) --foreignDepth_;
    } else if (!tag_.selfClosing) {
      ++foreignDepth_;
    }
  }

  void ElementContent() {
    const ContentKind kind = ContentOf(tag_.name);
    if (kind == ContentKind::kMarkup) return;
    const size_t close = kind == ContentKind::kRestOfPage ? npos : FindEndTag(page_, at_, tag_.name);
    // Without an end tag the rest of the page is the content.
    const size_t end = close == npos ? page_.size() : close;
    handler_.ElementText(tag_.name, page_.substr(at_, end - at_), kind == ContentKind::kTextWithReferences);
    // The end tag is read as any other.
    SkipTo(end);
  }

  std::string_view page_;
  HtmlHandler& handler_;
  size_t at_ = 0;
  int foreignDepth_ = 0;
  // One object serves all tags and is overwritten by the next, so a handler that keeps a tag must
  // copy it.
  HtmlTag tag_;
};

}  // namespace

std::optional<std::string> HtmlTag::Attribute(std::string_view attributeName) const {
  size_t at = 0;
  AttributeText attribute;
  while (NextAttribute(attributes, at, attribute)) {
    // The first attribute of that name wins, and one without a value gives an empty string, not
    // nullopt.
    if (EqualsIgnoringCase(attribute.name, attributeName)) {
      std::string value;
      AppendDecodedText(attribute.value, value);
      return value;
    }
  }
  return std::nullopt;
}

void ScanHtml(std::string_view utf8, HtmlHandler& handler) { Scanner(utf8, handler).Run(); }

}  // namespace search
