#include "mainwindow/search/page_text.h"

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "mainwindow/search/charset.h"

namespace search {

namespace {

// Browsers look this far into a page for the character set it declares.
constexpr size_t kCharsetPrescanBytes = 1024;

// Pages up to this size are parsed into an arena; a larger one could make it hold
// many times the page in outgrown buffers.
constexpr size_t kArenaPageBytes = 1 << 20;

// Gumbo allocates every node, string and vector on its own and frees each again;
// most of that work goes when a page's parse takes its memory from one arena, freed
// whole.
class ParseArena {
 public:
  static void* Allocate(void* self, size_t size) { return static_cast<ParseArena*>(self)->Take(size); }
  static void Deallocate(void*, void*) {}

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;
  static constexpr size_t kAlign = alignof(std::max_align_t);

  void* Take(size_t size) {
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size > kBlockBytes / 4) return blocks_.emplace_back(new std::max_align_t[size / kAlign]).get();
    if (blocks_.empty() || left_ < size) {
      current_ = blocks_.emplace_back(new std::max_align_t[kBlockBytes / kAlign]).get();
      left_ = kBlockBytes;
    }
    void* taken = reinterpret_cast<char*>(current_) + (kBlockBytes - left_);
    left_ -= size;
    return taken;
  }

  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
  std::max_align_t* current_ = nullptr;
  size_t left_ = 0;
};

// The page's tree, and what keeps it.
class ParsedPage {
 public:
  explicit ParsedPage(std::string_view utf8) : options_(kGumboDefaultOptions) {
    // The parse errors are never read.
    options_.max_errors = 0;
    if (utf8.size() <= kArenaPageBytes) {
      options_.allocator = &ParseArena::Allocate;
      options_.deallocator = &ParseArena::Deallocate;
      options_.userdata = &arena_;
    }
    output_ = gumbo_parse_with_options(&options_, utf8.data(), utf8.size());
  }
  ~ParsedPage() {
    if (options_.userdata != &arena_) gumbo_destroy_output(&options_, output_);
  }
  ParsedPage(const ParsedPage&) = delete;
  ParsedPage& operator=(const ParsedPage&) = delete;

  GumboOutput* get() const { return output_; }
  GumboOutput* operator->() const { return output_; }

 private:
  ParseArena arena_;
  GumboOptions options_;
  GumboOutput* output_ = nullptr;
};

bool IsSkipped(GumboTag tag) {
  return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE ||
         tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_HEAD;
}

// Elements that run on inside a line of text: their edges do not part words.
bool IsInline(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BDI:
    case GUMBO_TAG_BDO:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_MARK:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TIME:
    case GUMBO_TAG_U:
    case GUMBO_TAG_VAR:
      return true;
    default:
      return false;
  }
}

// Text gathered with every run of blanks and control characters made one blank.
class TextCollector {
 public:
  void Add(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = text[i];
      if (c <= 0x20 || c == 0x7F) {
        Break();
      } else if (text.substr(i, 3) == "\xEF\xBF\xBD") {
        // The parser's stand-in for a control character or a NUL.
        Break();
        i += 2;
      } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        // U+0080 to U+009F, the C1 controls: a terminal would obey them.
        Break();
        ++i;
      } else {
        if (pendingBlank_ && !text_.empty()) text_ += ' ';
        pendingBlank_ = false;
        text_ += static_cast<char>(c);
      }
    }
  }
  void Break() { pendingBlank_ = true; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  bool pendingBlank_ = false;
};

void CollectText(const GumboNode* node, TextCollector& text) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA ||
      node->type == GUMBO_NODE_WHITESPACE) {
    text.Add(node->v.text.text);
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
      node->type != GUMBO_NODE_DOCUMENT)
    return;
  const GumboVector& children =
      node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
  const bool separates = node->type != GUMBO_NODE_DOCUMENT && !IsInline(node->v.element.tag);
  if (node->type != GUMBO_NODE_DOCUMENT && IsSkipped(node->v.element.tag)) return;
  if (separates) text.Break();
  for (unsigned i = 0; i < children.length; ++i)
    CollectText(static_cast<const GumboNode*>(children.data[i]), text);
  if (separates) text.Break();
}

// The first element of the tag, depth first; null when there is none.
const GumboNode* FindFirst(const GumboNode* node, GumboTag tag) {
  if (node->type != GUMBO_NODE_ELEMENT) return nullptr;
  if (node->v.element.tag == tag) return node;
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    if (const GumboNode* found = FindFirst(static_cast<const GumboNode*>(children.data[i]), tag))
      return found;
  }
  return nullptr;
}

std::string Attribute(const GumboNode* element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element->v.element.attributes, name);
  return attribute ? attribute->value : "";
}

// The charset a <meta> element in the subtree declares: charset="..." or
// http-equiv="Content-Type" content="...; charset=...".
std::string DeclaredCharset(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT) return {};
  if (node->v.element.tag == GUMBO_TAG_META) {
    std::string charset = CharsetOfContentType("charset=" + Attribute(node, "charset"));
    if (!charset.empty()) return charset;
    return CharsetOfContentType(Attribute(node, "content"));
  }
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    std::string charset = DeclaredCharset(static_cast<const GumboNode*>(children.data[i]));
    if (!charset.empty()) return charset;
  }
  return {};
}

}  // namespace

std::string MetaCharset(std::string_view bytes) {
  ParsedPage output(bytes.substr(0, kCharsetPrescanBytes));
  std::string charset = DeclaredCharset(output->root);
  // A page that says UTF-16 in its own ASCII bytes cannot be UTF-16.
  if (charset.starts_with("utf-16")) return "utf-8";
  return charset;
}

PageText ExtractPageText(std::string_view bytes, std::string_view contentType) {
  std::string charset = CharsetOfContentType(contentType);
  if (charset.empty()) charset = MetaCharset(bytes);
  const std::string utf8 = DecodeToUtf8(bytes, charset);
  ParsedPage output(utf8);
  PageText page;
  TextCollector body;
  CollectText(output->document, body);
  page.body = body.Take();
  if (const GumboNode* title = FindFirst(output->root, GUMBO_TAG_TITLE)) {
    TextCollector titleText;
    CollectText(title, titleText);
    page.title = titleText.Take();
  }
  return page;
}

}  // namespace search
