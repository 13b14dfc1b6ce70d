// Number handling of the pulse value.
#pragma once

#include <cstdint>
#include <string>

namespace STATUS::detail {

// The pulse as its log line shows it: one blank before a number that is not
// negative, no zero before the point.
std::string PulseText(double pulse);
// The nearest whole number, a half going to the even neighbour, within int32_t.
int32_t NearestWhole(double value);

}  // namespace STATUS::detail
