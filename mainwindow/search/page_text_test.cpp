/*
 * Runs small pages through ExtractPageText and MetaCharset and compares the results byte for byte.
 * Most tests are tables of cases: the bytes as stored, the Content-Type header, and the title and
 * body expected. A case passes through the whole path, from choosing the character set and
 * decoding to UTF-8, through scanning the markup, to joining the text with single blanks. A wrong
 * result can therefore come from any of these steps, and the case's name tells which one it aims
 * at.
 */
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
// One blank between words and none at the ends, as TextCollector writes a blank only before a
// following word and never first.
std::string Words(const std::string& word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + word;
  return text;
}

// An empty contentType stands for a page whose header is unknown, which leaves the character set
// to a <meta> element or to the bytes themselves.
struct Case {
  const char* name;
  std::string bytes;
  std::string contentType;
  std::string title;
  std::string body;
};

void ExpectTexts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first 200 bytes, since some of the pages run to a megabyte and more.
    SCOPED_TRACE(c.bytes.substr(0, 200));
    PageText text = ExtractPageText(c.bytes, c.contentType);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.body, c.body);
  }
}

// The first cases settle the character set: the header goes before a <meta>, and a byte order mark
// before both. A label is not taken on faith: bytes declared UTF-8 that are not valid UTF-8 are
// read as Latin-1, as are those with an unknown label. Latin-1 here means windows-1252, so byte
// 0x93 becomes a curly quote rather than a control character.
TEST(PageTextTest, DecodesTheDeclaredCharacterSetAndKeepsOnlyTheTextAReaderSees) {
  // Several literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x9B2Jb" in one piece would read 9B2 as a single number. A no-break space is kept as it is:
  // its bytes C2 A0 lie just past the C1 controls, which end at C2 9F, so "chips&nbsp;&eacute;"
  // stays one run. In the case of separators past eight plain bytes, RunEnd starts at offset 1,
  // finds the \x01 among its first eight bytes, and ends the run at offset 8 byte by byte.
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
      {"valid UTF-8 after eight ASCII bytes and across them",
       "<p>abcd\xC3\xA9" + std::string(20, 'x') + "\xC3\xA9</p>", "", "",
       "abcd\xC3\xA9" + std::string(20, 'x') + "\xC3\xA9"},
      {"not UTF-8 past a long ASCII run: Latin-1", "<p>" + std::string(30, 'x') + "\xE9</p>", "", "",
       std::string(30, 'x') + "\xC3\xA9"},
      {"UTF-8 cut off at the page's end: Latin-1", "<p>" + std::string(30, 'x') + "\xC3", "", "",
       std::string(30, 'x') + "\xC3\x83"},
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
      {"a character that could not be decoded parts words",
       "<p>a\xEF\xBF\xBD"
       "b</p>",
       "", "", "a b"},
      {"other characters of those lead bytes do not",
       "<p>a\xEF\xBC\x81"
       "b\xC2\xA9"
       "c</p>",
       "", "",
       "a\xEF\xBC\x81"
       "b\xC2\xA9"
       "c"},
      {"separators past eight plain bytes, at each place of the next eight",
       "<p>abcdefgh\x01ijklmnopq rstuvwxyz\x7F"
       "ABCDEFGHIJK\nLMNOPQRSTUVW\xC2\x85"
       "XYZ{|}~!\"#$%&'()*+\tend</p>",
       "", "", "abcdefgh ijklmnopq rstuvwxyz ABCDEFGHIJK LMNOPQRSTUVW XYZ{|}~!\"#$%&'()*+ end"},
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
  // The largest page has 60,000 paragraphs of 27 bytes, 1,620,000 in all, and must give 1,259,999
  // bytes of text: 20 letters each and a blank between neighbours.
  ExpectTexts(cases);
}

// What counts as a tag decides both what is shown and where words part. A comment is no tag and so
// parts nothing: "a<!-- x --!>b" gives "ab". A '<' before a blank, a digit or '-' is plain text. A
// tag, comment or script left open at the end takes the rest of the page with it.
TEST(PageTextTest, ReadsTrickyMarkupAsABrowserDoes) {
  // Nested templates are counted: the depth goes 1, 2, 1, 0, so "c" is still hidden and "d" is
  // shown. A second title in the head is dropped, while a title after body text also joins the
  // body. References are decoded in a textarea but not in an xmp. Some names work without their
  // ';', so "&ampere" gives "&ere". A number that stands for no character, such as &#0; or
  // &#xD800;, ends up as a blank and parts the letters around it.
  const std::vector<Case> cases = {
      {"a quoted attribute holding '>'", "<p title=\"a > b\" data-x='c>d'>seen</p>", "", "", "seen"},
      {"an unquoted attribute value", "<a href=/x?a=1&amp;b=2>link</a>", "", "", "link"},
      {"a tag cut off by the end of the page", "<p>kept<a href=\"x>lost", "", "", "kept"},
      {"a comment holding markup", "<p>a<!-- <p>hidden</p> -- still -->b</p>", "", "", "ab"},
      {"comments that end at once", "<p>a<!-->b<!--->c</p>", "", "", "abc"},
      {"a comment closed by --!>", "<p>a<!-- x --!>b</p>", "", "", "ab"},
      {"a comment left open", "<p>a</p><!-- never closed <p>b</p>", "", "", "a"},
      {"doctype and processing instructions", "<!DOCTYPE html><?xml version=\"1.0\"?><p>x</p>", "", "", "x"},
      {"an end tag that is no tag", "<p>a</ b>c</>d</p>", "", "", "acd"},
      {"a '<' that starts no tag", "<p>1 < 2 <3 and a<-b</p>", "", "", "1 < 2 <3 and a<-b"},
      {"CDATA in svg is text", "<svg><text><![CDATA[x < y]]></text></svg><p>z</p>", "", "", "x < y z"},
      {"CDATA outside svg is a comment", "<p>a<![CDATA[hidden]]>b</p>", "", "", "ab"},
      {"a script holding an end tag of another element", "<script>s = '</p><p>'; </scriptx> </script>t", "",
       "", "t"},
      {"a script's end tag in any case", "<SCRIPT type=x>hidden</ScRiPt >shown", "", "", "shown"},
      {"a script left open", "<p>a</p><script>never closed <p>b</p>", "", "", "a"},
      {"a style holding what looks like a tag", "<style>p::after { content: '<b>x</b>' }</style>y", "", "",
       "y"},
      {"templates nest", "<template>a<template>b</template>c</template>d", "", "", "d"},
      {"noscript in the body", "<p>a</p><noscript><p>b</p></noscript><p>c</p>", "", "", "a c"},
      {"textarea and xmp show their text", "<textarea>a <b>&amp;</textarea><xmp><i>&amp;</i></xmp>", "", "",
       "a <b>& <i>&amp;</i>"},
      {"plaintext runs to the end", "<plaintext>a</plaintext><p>b", "", "", "a</plaintext><p>b"},
      {"a title with markup and references", "<title>A &amp; <b>B</b></title><p>c", "", "A & <b>B</b>", "c"},
      {"the first title only", "<title>one</title><title>two</title>x", "", "one", "x"},
      {"a title in the body is also body text", "<p>a</p><title>t</title>", "", "t", "a t"},
      {"head text is no body text", "<head><meta charset=utf-8>\n <link rel=x></head><body>b", "", "", "b"},
      {"text in the head opens the body", "<head>stray<meta name=x></head>", "", "", "stray"},
      {"references without their ';'", "<p>&copy 2024 &ampere &notit; &amp</p>", "", "",
       "\xC2\xA9 2024 &ere \xC2\xACit; &"},
      {"references that are none", "<p>&bogus; & &#; &#x; &;</p>", "", "", "&bogus; & &#; &#x; &;"},
      {"numeric references", "<p>&#65;&#x42;&#X43;&#x1F600;&#233</p>", "", "", "ABC\xF0\x9F\x98\x80\xC3\xA9"},
      {"numeric references of the windows-1252 bytes", "<p>&#x80;&#150;&#x9F;</p>", "", "",
       "\xE2\x82\xAC\xE2\x80\x93\xC5\xB8"},
      {"numeric references that cannot be", "<p>a&#0;b&#xD800;c&#x110000;d&#99999999999;e</p>", "", "",
       "a b c d e"},
      {"references of two characters", "<p>&NotEqualTilde;</p>", "", "", "\xE2\x89\x82\xCC\xB8"},
      {"the longest name", "<p>&CounterClockwiseContourIntegral;</p>", "", "", "\xE2\x88\xB3"},
      {"a reference that makes a tag's '<' is text", "<p>&lt;b&gt;x&lt;/b&gt;</p>", "", "", "<b>x</b>"},
      {"upper-case tags and attributes", "<P CLASS=x>a</P><DIV>b</DIV>", "", "", "a b"},
      {"inline elements in upper case", "<p>foot<B>ball</B></p>", "", "", "football"},
  };
  ExpectTexts(cases);
}

TEST(PageTextTest, LooksForTheMetaCharsetOnlyInTheFirst1024Bytes) {
  // The <meta> starts at offset 1107, after 3 bytes of tag, 1100 letters and 4 bytes of end tag,
  // so the part of the page that is looked at ends before it.
  std::string late = "<p>" + std::string(1100, 'x') + "</p><meta charset=koi8-r>";
  EXPECT_EQ(search::MetaCharset(late), "");
  // The same page with a declaration at its start: this one is in reach, and its name comes back
  // in lower case.
  EXPECT_EQ(search::MetaCharset("<meta charset=KOI8-R>" + late), "koi8-r");
}

// Text that only looks like a <meta> must not count: in a comment it makes no tag, and in a script
// it reaches the handler as element text, which it ignores. The <meta name=x> declares nothing, so
// the search goes on to the next one, where the quotes written as references are decoded and taken
// off the name. A <meta> cut off by the end of the page is no tag, so nothing is declared.
TEST(PageTextTest, TakesTheCharsetOfAMetaElementOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<!-- <meta charset=koi8-r> --><meta charset=utf-8>", "utf-8"},
      {"<script>'<meta charset=koi8-r>'</script>", ""},
      {"<meta name=x><meta http-equiv=content-type content=\"text/html;charset=&quot;KOI8-R&quot;\">",
       "koi8-r"},
      {"<META CHARSET='Windows-1251'>", "windows-1251"},
      {"<meta charset=\"koi8-r", ""},
  };
  for (const auto& [bytes, charset] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(search::MetaCharset(bytes), charset);
  }
}

}  // namespace
