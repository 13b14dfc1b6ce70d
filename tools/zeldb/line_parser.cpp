#include "tools/zeldb/line_parser.h"

#include <algorithm>

namespace zeldb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a word lies in its line: its text, or the inside of its quotes with each ""
// standing for one quote.
struct WordSpan {
  size_t first = 0;
  size_t length = 0;
  bool quoted = false;

  std::string_view In(std::string_view line) const { return line.substr(first, length); }
};

// Copies the inside of a quoted word to dest with each "" made one quote; the number
// of bytes written. dest may be the inside itself, as the copy never overtakes.
size_t Unquote(const char* inside, size_t length, char* dest) {
  size_t written = 0;
  for (size_t i = 0; i < length; ++i) {
    dest[written++] = inside[i];
    if (inside[i] == '"') ++i;
  }
  return written;
}

std::string WordOf(std::string_view line, const WordSpan& span) {
  const std::string_view inside = span.In(line);
  if (!span.quoted) return std::string(inside);
  std::string word(inside.size() - static_cast<size_t>(std::count(inside.begin(), inside.end(), '"')) / 2,
                   '\0');
  Unquote(inside.data(), inside.size(), word.data());
  return word;
}

// Splits a line into word spans; words are cut out once the whole line is accepted,
// each at its own length.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  // The spans of the line's words, or the reason it is refused.
  std::string Run(std::vector<WordSpan>& spans) {
    SkipBlanks();
    if (AtEnd() || Peek() == '#') return {};
    while (!AtEnd()) {
      WordSpan span;
      std::string problem = Peek() == '"' ? QuotedWord(span) : PlainWord(span);
      if (!problem.empty()) return problem;
      spans.push_back(span);
      SkipBlanks();
    }
    return {};
  }

 private:
  std::string PlainWord(WordSpan& span) {
    span.first = pos_;
    while (!AtEnd() && !IsBlank(Peek())) {
      if (Peek() == '"') return Problem("a double quote inside an unquoted word");
      ++pos_;
    }
    span.length = pos_ - span.first;
    return {};
  }

  std::string QuotedWord(WordSpan& span) {
    const size_t opening = pos_++;
    for (;;) {
      const size_t quote = line_.find('"', pos_);
      if (quote == std::string_view::npos) break;
      pos_ = quote + 1;
      if (!AtEnd() && Peek() == '"') {
        ++pos_;
      } else if (AtEnd() || IsBlank(Peek())) {
        span = {opening + 1, quote - opening - 1, true};
        return {};
      } else {
        return Problem("text directly after a closing double quote");
      }
    }
    pos_ = opening;
    return Problem("a double quote that is never closed");
  }

  std::string Problem(std::string_view what) const {
    return std::string(what) + " at column " + std::to_string(pos_ + 1);
  }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
  }
  bool AtEnd() const { return pos_ >= line_.size(); }
  char Peek() const { return line_[pos_]; }

  std::string_view line_;
  size_t pos_ = 0;
};

}  // namespace

ParsedLine ParseLine(std::string_view line) {
  std::vector<WordSpan> spans;
  ParsedLine parsed;
  parsed.problem = LineScanner(line).Run(spans);
  if (!parsed.ok()) return parsed;
  for (const WordSpan& span : spans) parsed.words.push_back(WordOf(line, span));
  return parsed;
}

ParsedLine ParseLine(std::string&& line) {
  std::vector<WordSpan> spans;
  ParsedLine parsed;
  parsed.problem = LineScanner(line).Run(spans);
  if (!parsed.ok() || spans.empty()) return parsed;
  auto longest = std::max_element(spans.begin(), spans.end(),
                                  [](const WordSpan& a, const WordSpan& b) { return a.length < b.length; });
  for (auto span = spans.begin(); span != spans.end(); ++span) {
    parsed.words.push_back(span == longest ? std::string() : WordOf(line, *span));
  }
  // The longest word is made in the line's own storage, moved to the front.
  std::string& word = parsed.words[static_cast<size_t>(longest - spans.begin())];
  word = std::move(line);
  const size_t length =
      longest->quoted ? Unquote(word.data() + longest->first, longest->length, word.data()) : longest->length;
  if (!longest->quoted) word.erase(0, longest->first);
  word.resize(length);
  return parsed;
}

}  // namespace zeldb
