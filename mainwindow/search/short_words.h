// The index's tokenizer: the engine's unicode61 words, less those too long to be a
// search term. A page may hold a word of many kilobytes (an encoded image, a run of
// letters without a blank); kept whole as a term, each would cost the index its full
// length and never be searched for. The text stays whole: only its terms are fewer.
#pragma once

#include <cstddef>

struct sqlite3;

namespace search {

// Longer words, in bytes of their folded UTF-8, are no terms, in pages and in queries.
inline constexpr int kLongestTermBytes = 64;

// The tokenizer's name in a table's tokenize option; its arguments are unicode61's.
inline constexpr char kShortWordsTokenizer[] = "short_words";

// Makes the tokenizer known to the connection; false when the engine has no FTS5.
bool RegisterShortWords(sqlite3* db);

}  // namespace search
