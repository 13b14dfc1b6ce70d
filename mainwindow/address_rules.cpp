#include "mainwindow/address_rules.h"

#include <algorithm>
#include <cctype>

namespace Window {

namespace {

constexpr char kNeedsScheme[] = "addresses need http:// or https://";

AddressCheck Accepted(std::string text) { return {true, std::move(text)}; }
AddressCheck Refused(std::string why) { return {false, std::move(why)}; }

// Tabs go as well as blanks; otherwise a tab at either end would be refused as a control
// character.
std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// No web address holds one, and stored in the list it would reach a terminal.
std::string ControlCharacterIn(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      // The two halves of the byte give one digit each, so the code 27 is reported as 0x1B.
      return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
    }
  }
  return {};
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A host name or IPv4 address (letters, digits, "-" and "." between labels), or an
// IPv6 address in brackets.
bool IsHost(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    // Only the characters between the brackets are checked, not their arrangement: "[::1]" passes,
    // and so does "[:::]".
    return host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") ==
           std::string_view::npos;
  }
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
  if (host.find("..") != std::string_view::npos) return false;
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

// The scheme of text ("mailto" of "mailto:x@y"), or empty when it has none. A port
// after a host ("localhost:8080/a") is no scheme.
std::string_view SchemeOf(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos) return {};
  std::string_view scheme = text.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  bool schemeCharacters = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!schemeCharacters) return {};
  std::string_view rest = text.substr(colon + 1);
  // In "localhost:8080/a" the part after the colon is all digits up to the slash, so it is a port
  // and "localhost" is no scheme. "mailto:x@y" has no such digits and keeps its scheme.
  if (!rest.starts_with("//") && AllDigits(rest.substr(0, rest.find_first_of("/?#")))) return {};
  return scheme;
}

AddressCheck CheckWithScheme(std::string_view address, std::string_view scheme) {
  std::string lower = Lower(scheme);
  if (lower != "http" && lower != "https") {
    return Refused("the scan cannot fetch " + lower + ": addresses; " + kNeedsScheme +
                   " (a local file is added with --local)");
  }
  std::string_view rest = address.substr(scheme.size() + 1);
  if (!rest.starts_with("//")) return Refused(std::string("no // after ") + lower + ":");
  // The search starts behind the two slashes. When no delimiter follows, the length is still far
  // larger than the text, and substr stops at the end.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // Whatever stands before the last "@" is not part of the host: "u@h:80" leaves "h:80", and "u@"
  // leaves nothing and is refused.
  authority = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
  if (authority.empty()) return Refused("no host in the address");
  return Accepted(std::string(address));
}

AddressCheck CheckWithoutScheme(std::string_view address) {
  // An IPv6 address holds colons of its own.
  size_t hostEnd = address.starts_with("[") ? address.find(']') : 0;
  // For "[::1]:80/a" the search starts at the bracket in position 4 and finds the port's colon at
  // 5. Without a closing bracket the whole address becomes the host, which IsHost refuses.
  hostEnd = hostEnd == std::string_view::npos ? hostEnd : address.find_first_of(":/?#", hostEnd);
  std::string_view host = address.substr(0, hostEnd);
  std::string_view rest = hostEnd == std::string_view::npos ? std::string_view() : address.substr(hostEnd);
  bool hasPort = rest.starts_with(":");
  if (hasPort) {
    size_t portEnd = rest.find_first_of("/?#");
    if (!AllDigits(rest.substr(1, portEnd == std::string_view::npos ? portEnd : portEnd - 1)))
      return Refused(std::string("not a web address; ") + kNeedsScheme);
  }
  // A host alone is not enough: "nope" is refused, while "nope/" and "nope:80" pass. A backslash
  // anywhere in the address refuses it.
  bool looksLikeWebAddress =
      IsHost(host) && (hasPort || rest.starts_with("/")) && address.find('\\') == std::string_view::npos;
  if (!looksLikeWebAddress) {
    return Refused(std::string("not a web address; ") + kNeedsScheme +
                   " (a local file is added with --local)");
  }
  return Accepted("http://" + std::string(address));
}

}  // namespace

AddressCheck CheckAddress(std::string_view typed) {
  std::string_view address = TrimBlanks(typed);
  if (address.empty()) return Refused("an empty address");
  std::string code = ControlCharacterIn(address);
  if (!code.empty()) return Refused("holds the control character " + code);
  std::string_view scheme = SchemeOf(address);
  return scheme.empty() ? CheckWithoutScheme(address) : CheckWithScheme(address, scheme);
}

}  // namespace Window
