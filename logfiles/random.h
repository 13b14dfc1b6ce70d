// The pseudo-random numbers in swap names: a generator seeded from the clock, which
// tests can pin to numbers of their choice.
#pragma once

#include <vector>

namespace File::detail {

void SeedRandom(float secondsSinceMidnight);
// The next number, uniform in [0, 1).
double NextRandom();

// From now on NextRandom returns these numbers in turn, the last one over and over,
// whatever the seed.
void PinRandom(std::vector<double> numbers);
void UnpinRandom();

}  // namespace File::detail
