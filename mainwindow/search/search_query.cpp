/*
 * Turns a typed query into a match expression for SQLite's FTS5. The parser cuts the text into
 * items from left to right, Combine folds those around OR into alternatives and sets the excluded
 * ones apart, and ParseQuery joins both lists. The first failure ends the work and carries a byte
 * offset into the query, so that the caller can point at the place.
 */
#include "mainwindow/search/search_query.h"

#include <optional>
#include <vector>

namespace search {

namespace {

struct Item {
  std::string expression;
  bool excluded = false;
  bool isOr = false;  // the OR between two items
  size_t at = 0;
};

struct Failure {
  std::string error;
  size_t at = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A letter, digit or any character beyond ASCII: what the engine's words are made of.
bool HasWordCharacter(std::string_view text) {
  for (unsigned char c : text) {
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61), while '['
    // (0x5B) becomes 0x7B, just past 'z'.
    if (c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
  }
  return false;
}

// Needs no escaping, because neither Phrase nor Word lets a double quote through. Inside the
// quotes the engine takes AND, NOT or a hyphen as text, not as syntax.
std::string Quoted(std::string_view words) { return "\"" + std::string(words) + "\""; }

class Parser {
 public:
  explicit Parser(std::string_view query) : query_(query) {}

  std::optional<Failure> Items(std::vector<Item>& items) {
    while (true) {
      while (pos_ < query_.size() && IsBlank(query_[pos_])) ++pos_;
      if (pos_ == query_.size()) return std::nullopt;
      Item item;
      item.at = pos_;
      // Only a bare upper-case OR joins: "ORDER", "or" and a quoted "OR" are searched for as
      // words.
      if (query_.substr(pos_, 2) == "OR" && (pos_ + 2 == query_.size() || IsBlank(query_[pos_ + 2]))) {
        item.isOr = true;
        pos_ += 2;
      } else if (std::optional<Failure> failure = Term(item)) {
        return failure;
      }
      items.push_back(std::move(item));
    }
  }

 private:
  std::optional<Failure> Term(Item& item) {
    // Only a leading '-' excludes; the one in "well-known" stays part of the word.
    if (query_[pos_] == '-') {
      item.excluded = true;
      ++pos_;
      if (pos_ == query_.size() || IsBlank(query_[pos_]))
        return Failure{"'-' wants a word or phrase after it", item.at};
    }
    if (query_[pos_] == '"') return Phrase(item);
    return Word(item);
  }

  std::optional<Failure> Phrase(Item& item) {
    size_t open = pos_++;
    size_t close = query_.find('"', pos_);
    if (close == std::string_view::npos) return Failure{"this quote is not closed", open};
    std::string_view words = query_.substr(pos_, close - pos_);
    pos_ = close + 1;
    if (!HasWordCharacter(words)) return Failure{"the phrase holds no word", open};
    if (pos_ < query_.size() && !IsBlank(query_[pos_]))
      return Failure{"a blank must follow the closing quote", pos_};
    item.expression = Quoted(words);
    return std::nullopt;
  }

  std::optional<Failure> Word(Item& item) {
    size_t start = pos_;
    while (pos_ < query_.size() && !IsBlank(query_[pos_])) {
      if (query_[pos_] == '"') return Failure{"a quote inside a word", pos_};
      if (query_[pos_] == '*' && pos_ + 1 < query_.size() && !IsBlank(query_[pos_ + 1]))
        return Failure{"'*' may only end a word", pos_};
      ++pos_;
    }
    std::string_view word = query_.substr(start, pos_ - start);
    // The loop above lets '*' through only as the last character, so there is one at most. It goes
    // outside the quotes, where the engine reads it as a prefix mark: tar* becomes "tar" *. A lone
    // '*' leaves an empty word and fails below.
    bool prefix = word.ends_with('*');
    if (prefix) word.remove_suffix(1);
    if (!HasWordCharacter(word)) return Failure{"nothing to search for here", start};
    item.expression = Quoted(word) + (prefix ? " *" : "");
    return std::nullopt;
  }

  std::string_view query_;
  size_t pos_ = 0;
};

// Joins items around OR into alternatives; every OR must stand between two items that
// are not excluded.
std::optional<Failure> Combine(const std::vector<Item>& items, std::vector<std::string>& required,
                               std::vector<std::string>& excluded) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.isOr) {
      bool between = i > 0 && i + 1 < items.size() && !items[i - 1].isOr && !items[i + 1].isOr;
      if (!between) return Failure{"OR must stand between two words or phrases", item.at};
      if (items[i - 1].excluded || items[i + 1].excluded)
        return Failure{"an excluded word cannot be part of OR", item.at};
      // The left item is already the last of required, alone or at the end of a chain, so back()
      // exists. The step of i skips the right item, which would otherwise be required a second
      // time. Thus a OR b OR c grows into a single entry.
      required.back() += " OR " + items[++i].expression;
    } else if (item.excluded) {
      excluded.push_back(item.expression);
    } else {
      required.push_back(item.expression);
    }
  }
  return std::nullopt;
}

}  // namespace

ParsedQuery ParseQuery(std::string_view query) {
  ParsedQuery parsed;
  std::vector<Item> items;
  std::vector<std::string> required;
  std::vector<std::string> excluded;
  std::optional<Failure> failure = Parser(query).Items(items);
  if (!failure) failure = Combine(items, required, excluded);
  // The engine's NOT needs a left side, so a query of exclusions alone is refused, as is a blank
  // one.
  if (!failure && required.empty()) failure = Failure{"the query names nothing to find", 0};
  if (failure) {
    parsed.error = failure->error;
    parsed.errorAt = failure->at;
    return parsed;
  }
  std::string match;
  // The parentheses make OR bind tighter than the AND between parts. For a b OR c -d this gives
  // ("a") AND ("b" OR "c"), and the next loop makes it (("a") AND ("b" OR "c")) NOT "d".
  for (const std::string& part : required) match += (match.empty() ? "(" : " AND (") + part + ")";
  for (const std::string& part : excluded) match = "(" + match + ") NOT " + part;
  parsed.ok = true;
  parsed.match = match;
  return parsed;
}

size_t CharactersBefore(std::string_view query, size_t at) {
  size_t characters = 0;
  for (size_t i = 0; i < at && i < query.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted. In "é -" the '-' is at byte 3 but has
    // two characters before it.
    if ((static_cast<unsigned char>(query[i]) & 0xC0) != 0x80) ++characters;
  }
  return characters;
}

}  // namespace search
