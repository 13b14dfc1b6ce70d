#include "logfiles/random.h"

#include <bit>
#include <cstdint>
#include <random>

namespace File::detail {

namespace {

struct Source {
  std::minstd_rand generator;
  std::vector<double> pinned;
  size_t nextPinned = 0;
};

Source& source() {
  static Source instance;
  return instance;
}

}  // namespace

void SeedRandom(float secondsSinceMidnight) {
  // All bits of the count, so that the fraction of the second changes the seed too.
  source().generator.seed(std::bit_cast<uint32_t>(secondsSinceMidnight));
}

double NextRandom() {
  Source& s = source();
  if (!s.pinned.empty()) {
    double number = s.pinned[s.nextPinned];
    if (s.nextPinned + 1 < s.pinned.size()) ++s.nextPinned;
    return number;
  }
  // The generator yields 1 .. max.
  return static_cast<double>(s.generator() - 1) / static_cast<double>(std::minstd_rand::max());
}

void PinRandom(std::vector<double> numbers) {
  source().pinned = std::move(numbers);
  source().nextPinned = 0;
}

void UnpinRandom() { PinRandom({}); }

}  // namespace File::detail
