/*
 * Maps drive letters to host folders and translates paths in both directions. DriveRoot looks a
 * letter up on its first use and keeps the answer, so a later change of the environment shows only
 * after ResetDriveMap. Both translations go through DriveRoot and therefore see the same map.
 */
#include "platform/drives.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "platform/host.h"

namespace platform {

namespace {

// known tells a letter not yet looked up from one found unmapped, whose root stays nullopt.
struct DriveSlot {
  bool known = false;
  std::optional<std::string> root;
};

std::array<DriveSlot, 26> drives;

// The last character stays, so "/" and "//" both come out as "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string DefaultDriveC() {
  std::string base;
  if (auto xdg = host().Var("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    base = *xdg;
  } else {
    auto home = host().Var("HOME");
    base = (home && !home->empty() ? *home : std::string("/tmp")) + "/.local/share";
  }
  return base + "/zel/drive_c";
}

std::optional<std::string> LookUpRoot(char drive) {
  std::string variable = std::string("ZEL_DRIVE_") + drive;
  if (auto value = host().Var(variable); value && !value->empty()) {
    return WithoutTrailingSlash(*value);
  }
  if (drive == 'C') {
    std::string root = DefaultDriveC();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);  // created on first use
    return root;
  }
  if (drive == 'Z') return std::string("/");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DriveRoot(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  DriveSlot& slot = drives[static_cast<size_t>(drive - 'A')];
  if (!slot.known) {
    slot.root = LookUpRoot(drive);
    slot.known = true;
  }
  return slot.root;
}

std::optional<std::string> LiteralHostPath(const WinPath& path) {
  auto root = DriveRoot(path.drive);
  if (!root) return std::nullopt;
  std::string host = *root;
  for (const std::string& part : path.parts) {
    // The root "/" already ends in the slash, so Z: with parts a and b gives "/a/b", not "//a/b".
    if (host.empty() || host.back() != '/') host += '/';
    host += part;
  }
  return host;
}

std::string WindowsFormOfHostPath(std::string_view hostPath) {
  std::string normal = WithoutTrailingSlash(std::string(hostPath));
  char bestDrive = 0;
  size_t bestLength = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    auto root = DriveRoot(drive);
    if (!root) continue;
    const std::string& r = *root;
    // The character after the root must be a slash: the root /data/c takes in /data/c/x but not
    // /data/cd. For "/" that slash is the root itself.
    bool inside = normal == r || (normal.size() > r.size() && normal.compare(0, r.size(), r) == 0 &&
                                  (r == "/" || normal[r.size()] == '/'));
    // Only a strictly longer root wins, so of two letters with the same root the earlier one is
    // kept.
    if (inside && (bestDrive == 0 || r.size() > bestLength)) {
      bestDrive = drive;
      bestLength = r.size();
    }
  }
  std::string rest;
  if (bestDrive != 0) {
    // The root "/" has length 1 and its slash must stay as the start of the rest: /etc/x gives
    // Z:\etc\x. A longer root is cut off whole.
    rest = normal.substr(bestLength == 1 ? 0 : bestLength);
  } else {
    bestDrive = 'Z';
    rest = normal;
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  // The rest is empty when the path is a drive's root itself, which then comes out as, for
  // example, "C:\".
  if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
  if (rest == "\\") return std::string{bestDrive, ':', '\\'};
  return std::string{bestDrive, ':'} + rest;
}

void ResetDriveMap() { drives = {}; }

}  // namespace platform
