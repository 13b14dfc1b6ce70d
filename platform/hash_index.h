// Things found by a hash of a text they hold (a databank key, the end of a list entry,
// a file name): a flat table of hash and value, two or three words each where a map
// keyed by strings took about a hundred bytes and often a heap string. A scan keeps
// several over thousands of entries. Hashes collide: callers compare the thing itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// A hash of text as AsciiUpper would make it.
uint64_t CaseBlindHash(std::string_view text);

template <typename Value>
class HashIndex {
 public:
  void Add(uint64_t hash, const Value& value) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    Place(Stored(hash), value);
    ++used_;
  }

  // Whether found(value) holds for a value added with hash; stops at the first.
  template <typename Found>
  bool Any(uint64_t hash, const Found& found) const {
    if (slots_.empty()) return false;
    hash = Stored(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].hash != 0; at = (at + 1) & mask) {
      if (slots_[at].hash == hash && found(slots_[at].value)) return true;
    }
    return false;
  }

  // Removes the first value added with hash for which found(value) holds; false when
  // there is none.
  template <typename Found>
  bool Remove(uint64_t hash, const Found& found) {
    if (slots_.empty()) return false;
    hash = Stored(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].hash != 0; at = (at + 1) & mask) {
      if (slots_[at].hash == hash && found(slots_[at].value)) {
        Vacate(at);
        --used_;
        return true;
      }
    }
    return false;
  }

  void Clear() {
    slots_.clear();
    used_ = 0;
  }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0: empty
    Value value{};
  };

  static uint64_t Stored(uint64_t hash) { return hash == 0 ? 1 : hash; }

  void Place(uint64_t hash, const Value& value) {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].hash != 0) at = (at + 1) & mask;
    slots_[at] = Slot{hash, value};
  }

  // Empties the slot at hole, moving back each later slot of its run that its own
  // first slot does not lie between the hole and it, so every run stays unbroken.
  void Vacate(size_t hole) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = (hole + 1) & mask; slots_[at].hash != 0; at = (at + 1) & mask) {
      const size_t home = slots_[at].hash & mask;
      if (((at - home) & mask) >= ((at - hole) & mask)) {
        slots_[hole] = slots_[at];
        hole = at;
      }
    }
    slots_[hole] = Slot{};
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 16 : old.size() * 2);
    for (const Slot& slot : old) {
      if (slot.hash != 0) Place(slot.hash, slot.value);
    }
  }

  std::vector<Slot> slots_;  // a power of two long, at most three quarters used
  size_t used_ = 0;
};

}  // namespace platform
