/*
 * Generates web pages of made-up prose that come out the same for the same seed, page number and
 * size. The constructor draws a vocabulary from one number sequence; Page starts a sequence of its
 * own from the page number and picks words from that vocabulary. Page keeps no state between
 * calls, so pages can be asked for in any order.
 */
#include "bench/text_pages.h"

#include <iterator>

namespace bench_support {

namespace {

constexpr size_t kVocabulary = 20000;
constexpr int32_t kRarePageEvery = 50;

// A linear congruential sequence: cheap, and the same on every machine.
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a sequence repeat soonest, so
    // the shift drops 8 of them, and the 24 bits left match the divisor in Fraction.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // 0 to 1, excluding 1.
  double Fraction() { return static_cast<double>(Next()) / static_cast<double>(1u << 24); }

 private:
  uint32_t state_;
};

}  // namespace

TextPages::TextPages(uint32_t seed) {
  // Words of common syllables, as a language's words are built: letters in prose are
  // far from equally frequent.
  static constexpr const char* kSyllables[] = {
      "a",  "e",    "i",    "o",   "an",  "en",  "in",   "on",  "er",  "re",  "ti",   "te",  "ar",  "al",
      "le", "se",   "st",   "ro",  "ri",  "ra",  "ne",   "de",  "co",  "ca",  "me",   "ma",  "la",  "li",
      "ve", "ta",   "to",   "pe",  "po",  "pro", "con",  "ing", "ion", "ent", "ers",  "ter", "per", "com",
      "ly", "ment", "able", "ous", "ive", "ful", "less", "sh",  "th",  "ch",  "tion", "qu",  "ph",  "wh"};
  Sequence sequence(seed);
  for (size_t i = 0; i < kVocabulary; ++i) {
    std::string word;
    const size_t syllables = 1 + sequence.Next() % 4;
    for (size_t k = 0; k < syllables; ++k) word += kSyllables[sequence.Next() % std::size(kSyllables)];
    words_.push_back(word);
  }
}

// Rounds down: of pages 1 to 120, pages 50 and 100 hold the word, and 120 / 50 is 2.
int32_t TextPages::PagesHoldingRareWord(int32_t count) { return count / kRarePageEvery; }

std::string TextPages::Page(int32_t index, int64_t size) const {
  // The multiplier is odd, so different page numbers still give different seeds after the wrap.
  Sequence sequence(static_cast<uint32_t>(index) * 2654435761u);
  // Frequent words far more often than rare ones.
  auto word = [&] {
    const double u = sequence.Fraction();
    // Cubing favours the front of the list: u below 0.5, about half of the draws, lands in the
    // first 2,500 of 20,000 words. As u stays below 1, the index stays in range.
    return words_[static_cast<size_t>(u * u * u * static_cast<double>(words_.size()))];
  };
  auto words = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + word();
    return text;
  };
  // Head, navigation and scripts as a site's template has them: about half the page.
  std::string page = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + words(5) +
                     "</title><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                     "<link rel=\"stylesheet\" href=\"/assets/css/site.min.css?v=20240117\"><style>";
  for (int rule = 0; rule < 24; ++rule)
    page += ".block-" + std::to_string(rule) + " .item>a{margin:0 " + std::to_string(rule) +
            "px;color:#334455;text-decoration:none}";
  page += "</style><script>window.dataLayer=window.dataLayer||[];function gtag(){dataLayer.push(arguments)}";
  page += "gtag('js',new Date());gtag('config','UA-000000-1',{page:" + std::to_string(index) + "});</script>";
  page +=
      "</head><body class=\"page page-article\"><header class=\"site-header\"><nav class=\"main-nav\"><ul>";
  for (int link = 0; link < 12; ++link)
    page += "<li class=\"nav-item\"><a class=\"nav-link\" href=\"/section/" + std::to_string(link) + "/\">" +
            word() + "</a></li>";
  page += "</ul></nav></header><main id=\"content\"><article class=\"post\"><h1 class=\"post-title\">" +
          words(4) + "</h1>\n";
  const std::string tail =
      "</article></main><footer class=\"site-footer\"><p class=\"copyright\">&copy; 2024</p></footer>"
      "<script src=\"/assets/js/site.min.js?v=20240117\" defer></script></body></html>\n";
  // Signed, because a size below the tail's length makes this negative and the loop must then add
  // nothing. Paragraphs are added whole, so a page may run somewhat over size.
  const int64_t textEnd = size - static_cast<int64_t>(tail.size());
  // Cleared after the first paragraph, so the word goes in once; a size with no room for a
  // paragraph leaves it out.
  bool rareDue = index % kRarePageEvery == 0;
  while (static_cast<int64_t>(page.size()) < textEnd) {
    page += "<div class=\"post-body\"><p class=\"paragraph\">" + words(6) +
            " <a class=\"inline-link\" href=\"/articles/" + std::to_string(sequence.Next() % 100000) +
            ".html\">" + words(2) + "</a> " + words(8);
    if (rareDue) page += " " + RareWord();
    rareDue = false;
    page += ".</p></div>\n";
  }
  return page + tail;
}

}  // namespace bench_support
