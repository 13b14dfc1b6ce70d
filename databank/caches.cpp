/*
 * Looks up, fills and empties the module's in-memory caches. A cached value answers only for the
 * file stamp it was stored under, so a changed stamp retires it without an explicit drop. The two
 * public functions empty the caches as a whole or by name, and both also clear the memos.
 */
#include "databank/caches.h"

#include "databank/lines.h"
#include "databank/state.h"
#include "platform/winpath.h"

namespace Data {

using detail::state;
using detail::TrimBlanks;

namespace detail {

const ValueSlot* FindValue(const Cache<ValueSlot>& cache, std::string_view path,
                           const platform::FileStamp& stamp, std::string_view key) {
  std::string_view wantedPath = TrimBlanks(path);
  std::string_view wantedKey = TrimBlanks(key);
  return cache.Find([&](const ValueSlot& slot) {
    // Both sides are trimmed because FillValue stores the key as given. Unlike in
    // DropCachedDatabank, case matters here.
    return slot.stamp == stamp && TrimBlanks(slot.path) == wantedPath && TrimBlanks(slot.key) == wantedKey;
  });
}

void FillValue(Cache<ValueSlot>& cache, std::string_view path, const platform::FileStamp& stamp,
               std::string_view key, std::string_view value) {
  ValueSlot& slot = cache.Fill();
  slot.path = TrimBlanks(path);
  slot.stamp = stamp;
  slot.key = key;
  slot.value = value;
}

// Empties the slots for this path and key under any stamp before filling, so an older value cannot
// answer if the file's stamp returns to an earlier one.
void FillLatestValue(Cache<ValueSlot>& cache, std::string_view path, const platform::FileStamp& stamp,
                     std::string_view key, std::string_view value) {
  std::string_view wantedPath = TrimBlanks(path);
  std::string_view wantedKey = TrimBlanks(key);
  for (ValueSlot& slot : cache.slots) {
    if (TrimBlanks(slot.path) == wantedPath && TrimBlanks(slot.key) == wantedKey) slot = {};
  }
  FillValue(cache, path, stamp, key, value);
}

}  // namespace detail

namespace {

bool Names(std::string_view field, const std::string& upperText) {
  return platform::EqualsIgnoringCase(TrimBlanks(field), upperText);
}

}  // namespace

void ClearAllCaches() {
  detail::Caches& c = state().caches;
  c.read.Clear();
  c.write.Clear();
  c.line.Clear();
  c.serial.Clear();
  c.lineCount.Clear();
  state().memos.Clear();
}

// The text may name a databank, a key or a list: "status" drops slots whose path is STATUS and
// also slots of other databanks whose key is Status. A blank text matches slots that are already
// empty, and resetting those changes nothing.
void DropCachedDatabank(std::string text) {
  std::string t = platform::AsciiUpper(TrimBlanks(text));
  detail::Caches& c = state().caches;
  for (auto* cache : {&c.read, &c.write}) {
    for (detail::ValueSlot& slot : cache->slots) {
      if (Names(slot.path, t) || Names(slot.key, t)) slot = {};
    }
  }
  for (detail::LineSlot& slot : c.line.slots) {
    if (Names(slot.databank, t) || Names(slot.entry.key, t)) slot = {};
  }
  for (detail::SerialSlot& slot : c.serial.slots) {
    if (Names(slot.databank, t) || Names(slot.listName, t)) slot = {};
  }
  for (detail::LineCountSlot& slot : c.lineCount.slots) {
    if (Names(slot.databank, t)) slot = {};
  }
  // A caller that drops an answer wants the file read afresh, also where a change kept
  // the file's stamp to the nanosecond: no copy of a file may answer in its place.
  state().memos.Clear();
}

}  // namespace Data
