// The five caches of module Data: six slots each, five in use, the oldest fill
// replaced first. Every slot is validated against the file stamp when looked up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databank/data.h"
#include "platform/files.h"

namespace Data::detail {

struct ValueSlot {  // readCache and writeCache
  std::string path;
  platform::FileStamp stamp;
  std::string key;
  std::string value;
};

struct LineSlot {
  std::string databank;
  platform::FileStamp stamp;
  int32_t lineNumber = 0;
  LineRecord entry;
};

struct SerialSlot {
  std::string databank;
  platform::FileStamp stamp;
  std::string listName;
  int32_t number = 0;
};

struct LineCountSlot {
  std::string databank;
  platform::FileStamp stamp;
  int32_t count = 0;
};

template <typename Slot>
struct Cache {
  std::array<Slot, 6> slots{};
  uint8_t cursor = 0;
  // One bit for each slot handed out since the last Clear: only those can hold
  // anything, and a Clear of all six costs more than the read it precedes.
  uint8_t handedOut = 0;

  // Advances the cursor and hands out the slot it names, emptied.
  Slot& Fill() {
    cursor = static_cast<uint8_t>((cursor + 1) % 5);
    slots[cursor] = Slot{};
    handedOut = static_cast<uint8_t>(handedOut | (1u << cursor));
    return slots[cursor];
  }
  void Clear() {
    for (size_t i = 0; i < slots.size(); ++i) {
      if ((handedOut & (1u << i)) != 0) slots[i] = Slot{};
    }
    handedOut = 0;
    cursor = 0;
  }
  // The first slot, in order 0 to 5, that satisfies match; nullptr when none.
  template <typename Match>
  const Slot* Find(Match&& match) const {
    for (const Slot& slot : slots) {
      if (match(slot)) return &slot;
    }
    return nullptr;
  }
};

struct Caches {
  Cache<ValueSlot> read;
  Cache<ValueSlot> write;
  Cache<LineSlot> line;
  Cache<SerialSlot> serial;
  Cache<LineCountSlot> lineCount;
};

// A read or write cache slot for this path, stamp and key (trimmed, case counting).
const ValueSlot* FindValue(const Cache<ValueSlot>& cache, std::string_view path,
                           const platform::FileStamp& stamp, std::string_view key);
void FillValue(Cache<ValueSlot>& cache, std::string_view path, const platform::FileStamp& stamp,
               std::string_view key, std::string_view value);
// As FillValue, first emptying the slots of the same path and key: an in-place write
// keeps the stamp, so an older answer would otherwise still match, in an earlier slot.
void FillLatestValue(Cache<ValueSlot>& cache, std::string_view path, const platform::FileStamp& stamp,
                     std::string_view key, std::string_view value);

}  // namespace Data::detail
