#include "databank/key_search.h"

#include <cstdint>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "databank/lines.h"
#include "platform/winpath.h"

namespace Data::detail {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Setting bit 0x20 folds an upper-case letter to lower case and makes no other byte
// equal to a lower-case letter, so one compare after the fold ignores letter case.
KeySearch::FoldedChar::FoldedChar(char upper)
    : fold(IsLetter(upper) ? 0x20 : 0), value(static_cast<char>(upper | fold)) {}

#ifdef __x86_64__
bool KeySearch::wideSearch = __builtin_cpu_supports("avx2");
#endif

KeySearch::KeySearch(std::string_view key)
    : upperKey_(platform::AsciiUpper(TrimBlanks(key))),
      usable_(!upperKey_.empty() && upperKey_.find_first_of("=\n") == std::string::npos) {}

size_t KeySearch::LineStartIfKeyAt(std::string_view block, size_t at) const {
  constexpr size_t kNone = std::string_view::npos;
  const size_t length = upperKey_.size();
  for (size_t k = 1; k + 1 < length; ++k) {
    if (platform::AsciiUpper(block[at + k]) != upperKey_[k]) return kNone;
  }
  // Only blanks may stand between the line's start and the key...
  size_t before = at;
  while (before > 0 && block[before - 1] == ' ') --before;
  if (before > 0 && block[before - 1] != '\n') return kNone;
  // ...and between the key and the "=".
  size_t after = at + length;
  while (after < block.size() && block[after] == ' ') ++after;
  return after < block.size() && block[after] == '=' ? before : kNone;
}

size_t KeySearch::FirstLineOfKey(std::string_view block) const {
  const size_t length = upperKey_.size();
  if (!usable_ || block.size() < length) return std::string_view::npos;
  const FoldedChar first(upperKey_.front());
  const FoldedChar last(upperKey_.back());
  // Places where the key could start: 0 to block.size() - length.
  const size_t candidates = block.size() - length + 1;
  size_t at = 0;
#ifdef __x86_64__
  size_t found = wideSearch ? SearchWide(block, candidates, first, last, at)
                            : SearchNarrow(block, candidates, first, last, at);
  if (found != std::string_view::npos) return found;
#endif
  for (; at < candidates; ++at) {
    if (!first.Matches(block[at]) || !last.Matches(block[at + length - 1])) continue;
    size_t line = LineStartIfKeyAt(block, at);
    if (line != std::string_view::npos) return line;
  }
  return std::string_view::npos;
}

#ifdef __x86_64__
// Both scans test sixteen or thirty-two places at once: the byte at each place against
// the key's first letter and the byte length - 1 further on against its last letter.
// They leave `at` where the byte-wise scan goes on.
size_t KeySearch::SearchNarrow(std::string_view block, size_t candidates, FoldedChar first, FoldedChar last,
                               size_t& at) const {
  const size_t length = upperKey_.size();
  const __m128i firstFold = _mm_set1_epi8(first.fold);
  const __m128i firstValue = _mm_set1_epi8(first.value);
  const __m128i lastFold = _mm_set1_epi8(last.fold);
  const __m128i lastValue = _mm_set1_epi8(last.value);
  for (; at + 16 <= candidates; at += 16) {
    const char* here = block.data() + at;
    __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
    __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + length - 1));
    __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(starts, firstFold), firstValue),
                                 _mm_cmpeq_epi8(_mm_or_si128(ends, lastFold), lastValue));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(both));
    size_t line = FirstKeyLineAmong(block, at, bits);
    if (line != std::string_view::npos) return line;
  }
  return std::string_view::npos;
}

namespace {

// One bit for each of the 32 places from here on where the key's first and last letters stand.
__attribute__((target("avx2"))) inline uint32_t CandidatesAt(const char* here, size_t length,
                                                             __m256i firstFold, __m256i firstValue,
                                                             __m256i lastFold, __m256i lastValue) {
  __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(here));
  __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(here + length - 1));
  __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(starts, firstFold), firstValue),
                                  _mm256_cmpeq_epi8(_mm256_or_si256(ends, lastFold), lastValue));
  return static_cast<uint32_t>(_mm256_movemask_epi8(both));
}

}  // namespace

__attribute__((target("avx2"))) size_t KeySearch::SearchWide(std::string_view block, size_t candidates,
                                                             FoldedChar first, FoldedChar last,
                                                             size_t& at) const {
  const size_t length = upperKey_.size();
  const __m256i firstFold = _mm256_set1_epi8(first.fold);
  const __m256i firstValue = _mm256_set1_epi8(first.value);
  const __m256i lastFold = _mm256_set1_epi8(last.fold);
  const __m256i lastValue = _mm256_set1_epi8(last.value);
  // Most steps find no candidate: two are taken per test of the result.
  for (; at + 64 <= candidates; at += 64) {
    uint32_t low = CandidatesAt(block.data() + at, length, firstFold, firstValue, lastFold, lastValue);
    uint32_t high = CandidatesAt(block.data() + at + 32, length, firstFold, firstValue, lastFold, lastValue);
    if ((low | high) == 0) continue;
    size_t line = FirstKeyLineAmong(block, at, low);
    if (line == std::string_view::npos) line = FirstKeyLineAmong(block, at + 32, high);
    if (line != std::string_view::npos) return line;
  }
  return std::string_view::npos;
}
#endif

size_t KeySearch::FirstKeyLineAmong(std::string_view block, size_t at, unsigned candidateBits) const {
  for (; candidateBits != 0; candidateBits &= candidateBits - 1) {
    size_t line = LineStartIfKeyAt(block, at + static_cast<size_t>(__builtin_ctz(candidateBits)));
    if (line != std::string_view::npos) return line;
  }
  return std::string_view::npos;
}

}  // namespace Data::detail
