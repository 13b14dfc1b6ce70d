#include "platform/hash_index.h"

#include "platform/winpath.h"

namespace platform {

uint64_t CaseBlindHash(std::string_view text) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (char c : text) {
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 1099511628211ULL;
  }
  // The table takes its slot from the low bits: every bit of the text reaches them.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace platform
