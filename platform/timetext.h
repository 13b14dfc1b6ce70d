// Text forms of dates and times shared by every log and by the stored entries.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace platform {

std::string DateText(const ClockReading& r);  // "08-15-2004"
std::string TimeText(const ClockReading& r);  // "17:03:15"
// The fraction of the current second as a single-precision seconds-since-midnight
// count shows it: ".25", or empty on a whole second.
std::string FractionText(const ClockReading& r);
// "08-15-2004 17:03:15.25| " + message + CR LF: the layout of every log line.
std::string LogLine(const ClockReading& r, std::string_view message);
// The same line without its line end, for writers that add the line end themselves.
std::string LogLineText(const ClockReading& r, std::string_view message);

}  // namespace platform
