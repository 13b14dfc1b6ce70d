// Reading numbers from the texts of databanks, the way the window's start-up reads
// the scan count and the window state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Window {

// The number a text begins with: blanks, tabs and line feeds are passed over
// anywhere, then an optional sign, digits, an optional decimal point and fraction and
// an optional exponent. 0 when the text begins with no number.
double LeadingNumber(std::string_view text);

// The value of a text that is a number as a whole (blanks allowed around it);
// nullopt for any other text, the empty text among them.
std::optional<double> WholeTextNumber(std::string_view text);

// The nearest 16-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<int16_t> NearestInt16(double number);

}  // namespace Window
