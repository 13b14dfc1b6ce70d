// How zeldb prints what an operation returns.
#pragma once

#include <string>

#include "tools/zeldb/operation.h"

namespace zeldb {

// Texts as they are, numbers in decimal, flags as "True"/"False", a LineRecord as
// its key and its value on two lines; every line ends with "\n". Nothing at all for
// an operation without a result.
std::string ResultText(const Result& result);

}  // namespace zeldb
