#include "mainwindow/cli/shown_text.h"

namespace Window {

std::string Shown(const std::string& text) {
  std::string shown;
  AppendShown(shown, text);
  return shown;
}

void AppendShown(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  // Taken as unsigned, bytes from 0x80 up are not mistaken for control characters, so UTF-8 text
  // stays whole.
  auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  // Start of the plain run not yet copied; runs are appended whole, not byte by byte.
  size_t plainFrom = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isControl(c)) continue;
    out.append(text, plainFrom, i - plainFrom);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    plainFrom = i + 1;
  }
  out.append(text, plainFrom);
}

std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      json += std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

}  // namespace Window
