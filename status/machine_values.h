// Number handling of the pulse value.
#pragma once

#include <cstdint>
#include <string>

namespace STATUS::detail {

// The number that the text begins with (after blanks: sign, digits, fraction,
// exponent); 0 when it begins with none.
double LeadingNumber(const std::string& text);
// The pulse as its log line shows it: one blank before a number that is not
// negative, no zero before the point.
std::string PulseText(double pulse);
// The nearest whole number, a half going to the even neighbour, within int32_t.
int32_t NearestWhole(double value);

}  // namespace STATUS::detail
