#include "mainwindow/search/page_text.h"

#include <gtest/gtest.h>

namespace {

using search::ExtractPageText;
using search::PageText;

// count paragraphs of the word, as markup and as the text a reader sees.
std::string Paragraphs(const std::string& word, int count) {
  std::string markup;
  for (int i = 0; i < count; ++i) markup += "<p>" + word + "</p>";
  return markup;
}
std::string Words(const std::string& word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + word;
  return text;
}

struct Case {
  const char* name;
  std::string bytes;
  std::string contentType;
  std::string title;
  std::string body;
};

TEST(PageTextTest, DecodesTheDeclaredCharacterSetAndKeepsOnlyTheTextAReaderSees) {
  const std::vector<Case> cases = {
      {"header names UTF-8, meta says otherwise", "<meta charset=iso-8859-1><p>Z\xC3\xBCrich</p>",
       "text/html; charset=UTF-8", "", "Z\xC3\xBCrich"},
      {"header names Latin-1", "<p>caf\xE9</p>", "text/html; charset=\"ISO-8859-1\"", "", "caf\xC3\xA9"},
      {"meta charset", "<meta charset=\"iso-8859-1\"><p>cr\xE8me</p>", "text/html", "", "cr\xC3\xA8me"},
      {"meta http-equiv",
       "<meta http-equiv=Content-Type content='text/html; charset=koi8-r'><p>\xF0\xD2\xC9</p>", "", "",
       "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"windows-1252 quotes under a Latin-1 label", "<p>\x93quoted\x94</p>", "text/html; charset=iso-8859-1",
       "", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"no declaration, valid UTF-8", "<p>na\xC3\xAFve</p>", "", "", "na\xC3\xAFve"},
      {"no declaration, not UTF-8: Latin-1",
       "<p>Gr\xFC\xDF"
       "e</p>",
       "", "",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"declared UTF-8 that is not: Latin-1", "<p>\xE9t\xE9</p>", "text/html; charset=utf-8", "",
       "\xC3\xA9t\xC3\xA9"},
      {"unknown character set: Latin-1", "<p>\xE9</p>", "text/html; charset=x-nonsense", "", "\xC3\xA9"},
      {"byte order mark outweighs the label", "\xEF\xBB\xBF<p>\xC3\xA9</p>", "text/html; charset=iso-8859-1",
       "", "\xC3\xA9"},
      {"UTF-16 in a meta cannot be", "<meta charset=utf-16><p>\xC3\xA9</p>", "", "", "\xC3\xA9"},
      {"title apart from the body", "<html><head><title> The  Title </title></head><body>text</body></html>",
       "", "The Title", "text"},
      {"scripts, styles, templates and noscript left out",
       "<style>.hidden{}</style><script>var secret;</script><p>seen</p><template>tpl</template>"
       "<noscript>ns</noscript>",
       "", "", "seen"},
      {"a script that writes markup", "<p>a</p><script>document.write('<p>b</p>')</script><p>c</p>", "", "",
       "a c"},
      {"attributes and comments are markup", "<div class=\"cls\" title=\"tip\"><!-- note -->word</div>", "",
       "", "word"},
      {"inline elements do not part a word", "<p>foot<b>ball</b> <a href=x>club</a></p>", "", "",
       "football club"},
      {"blocks part words", "<p>one</p><p>two</p><td>three</td><br>four", "", "", "one two three four"},
      {"entities decoded", "<p>fish &amp; chips&nbsp;&eacute;</p>", "", "", "fish & chips\xC2\xA0\xC3\xA9"},
      {"control characters become blanks", "<p>a\x01\tb\r\nc</p>", "", "", "a b c"},
      {"C1 controls become blanks",
       "<p>a\xC2\x9B"
       "2Jb</p>",
       "", "", "a 2Jb"},
      {"unclosed tags parsed as a browser does", "<p>one<p>two<li>three", "", "", "one two three"},
      {"a text larger than the parser's blocks",
       "<title>Long</title><p>" + std::string(100000, 'w') + "</p>end", "", "Long",
       std::string(100000, 'w') + " end"},
      {"a page larger than a parse in one arena", Paragraphs(std::string(20, 'x'), 60000), "", "",
       Words(std::string(20, 'x'), 60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageText text = ExtractPageText(c.bytes, c.contentType);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.body, c.body);
  }
}

TEST(PageTextTest, LooksForTheMetaCharsetOnlyInTheFirst1024Bytes) {
  std::string late = "<p>" + std::string(1100, 'x') + "</p><meta charset=koi8-r>";
  EXPECT_EQ(search::MetaCharset(late), "");
  EXPECT_EQ(search::MetaCharset("<meta charset=KOI8-R>" + late), "koi8-r");
}

}  // namespace
