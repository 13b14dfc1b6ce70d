// The splitting of the Add URL text box into addresses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Window {

// The addresses in the box's text: commas, carriage returns and line feeds separate
// them, blanks around each are trimmed and blank pieces dropped; blanks inside stay.
// A last piece without a separator after it is not an address (the click appends the
// closing comma before it splits).
std::vector<std::string> SplitAddressBox(std::string_view text);

}  // namespace Window
