#include "tools/zeldb/line_parser.h"

namespace zeldb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  ParsedLine Run() {
    ParsedLine result;
    SkipBlanks();
    if (AtEnd() || Peek() == '#') return result;
    while (!AtEnd()) {
      std::string word;
      std::string problem = Peek() == '"' ? QuotedWord(word) : PlainWord(word);
      if (!problem.empty()) return {{}, problem};
      result.words.push_back(std::move(word));
      SkipBlanks();
    }
    return result;
  }

 private:
  // Words are cut out whole rather than grown a character at a time: a word of a long
  // line then costs its own length once.
  std::string PlainWord(std::string& word) {
    const size_t first = pos_;
    while (!AtEnd() && !IsBlank(Peek())) {
      if (Peek() == '"') return Problem("a double quote inside an unquoted word");
      ++pos_;
    }
    word = std::string(line_.substr(first, pos_ - first));
    return {};
  }

  std::string QuotedWord(std::string& word) {
    const size_t opening = pos_++;
    size_t doubled = 0;  // "" pairs, each standing for one quote
    for (;;) {
      const size_t quote = line_.find('"', pos_);
      if (quote == std::string_view::npos) break;
      pos_ = quote + 1;
      if (!AtEnd() && Peek() == '"') {
        ++doubled;
        ++pos_;
      } else if (AtEnd() || IsBlank(Peek())) {
        word = Unquoted(line_.substr(opening + 1, quote - opening - 1), doubled);
        return {};
      } else {
        return Problem("text directly after a closing double quote");
      }
    }
    pos_ = opening;
    return Problem("a double quote that is never closed");
  }

  // The inside of a quoted word with each "" made one quote.
  static std::string Unquoted(std::string_view inside, size_t doubled) {
    std::string word;
    word.reserve(inside.size() - doubled);
    for (size_t from = 0;;) {
      const size_t quote = inside.find('"', from);
      if (quote == std::string_view::npos) {
        word.append(inside.substr(from));
        return word;
      }
      word.append(inside.substr(from, quote + 1 - from));
      from = quote + 2;
    }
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

ParsedLine ParseLine(std::string_view line) { return LineScanner(line).Run(); }

}  // namespace zeldb
