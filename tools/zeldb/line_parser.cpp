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
  std::string PlainWord(std::string& word) {
    while (!AtEnd() && !IsBlank(Peek())) {
      if (Peek() == '"') return Problem("a double quote inside an unquoted word");
      word += line_[pos_++];
    }
    return {};
  }

  std::string QuotedWord(std::string& word) {
    const size_t opening = pos_++;
    while (!AtEnd()) {
      const char c = line_[pos_++];
      if (c != '"') {
        word += c;
      } else if (!AtEnd() && Peek() == '"') {
        word += '"';
        ++pos_;
      } else if (AtEnd() || IsBlank(Peek())) {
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

ParsedLine ParseLine(std::string_view line) { return LineScanner(line).Run(); }

}  // namespace zeldb
