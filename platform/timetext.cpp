#include "platform/timetext.h"

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

std::string TwoDigits(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// Up to seven significant digits, no exponent, no trailing zeros, no leading "0".
std::string FractionDigits(float fraction) {
  int leadingZeros = static_cast<int>(std::floor(-std::log10(fraction)));
  int decimals = leadingZeros + 7;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(fraction));
  std::string text(buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (text == "1." || text == "0.") return {};  // rounding left nothing to show
  return text.substr(text.find('.'));
}

}  // namespace

std::string DateText(const ClockReading& r) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", r.month, r.day, r.year);
  return buffer;
}

std::string TimeText(const ClockReading& r) {
  return TwoDigits(r.hour) + ":" + TwoDigits(r.minute) + ":" + TwoDigits(r.second);
}

std::string FractionText(const ClockReading& r) {
  // The count is single precision, so the fraction keeps only what a float holds.
  float count = static_cast<float>(r.SecondsSinceMidnight());
  float fraction = count - std::floor(count);
  if (fraction <= 0.0f) return {};
  return FractionDigits(fraction);
}

std::string LogLine(const ClockReading& r, std::string_view message) {
  return LogLineText(r, message) + "\r\n";
}

std::string LogLineText(const ClockReading& r, std::string_view message) {
  std::string line = DateText(r);
  // Room for the rest and LogLine's line end: a long message is copied once.
  line.reserve(line.size() + 32 + message.size());
  line += ' ';
  line += TimeText(r);
  line += FractionText(r);
  line += "| ";
  line += message;
  return line;
}

}  // namespace platform
