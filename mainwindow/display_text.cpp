#include "mainwindow/display_text.h"

#include <cstddef>

namespace Window {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence that lead starts, and the range its second byte must lie in
// (which rules out overlong forms, surrogates and code points above U+10FFFF); 0 when
// lead starts none.
struct Lead {
  int length;
  unsigned char low;
  unsigned char high;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    Lead lead = LeadOf(static_cast<unsigned char>(bytes[i]));
    if (lead.length == 0 || i + lead.length > bytes.size()) return false;
    if (lead.length > 1) {
      auto second = static_cast<unsigned char>(bytes[i + 1]);
      if (second < lead.low || second > lead.high) return false;
      for (int k = 2; k < lead.length; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(bytes[i + k]))) return false;
      }
    }
    i += lead.length;
  }
  return true;
}

}  // namespace Window
