/*
 * Turns the sources of an add command into one ordered list of entries and a list of refusals.
 * GatherAddresses walks the sources and sends words and lines through Take, where CheckAddress
 * decides, while local paths go through TakeLocal, which looks for the file instead. A refusal
 * does not stop the walk, so the user learns of several bad addresses in one run.
 */
#include "mainwindow/cli/add_sources.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

#include "mainwindow/address_box.h"
#include "mainwindow/address_rules.h"
#include "mainwindow/cli/shown_text.h"
#include "platform/drives.h"
#include "platform/resolve.h"
#include "platform/winpath.h"

namespace Window {

namespace {

void Take(std::string_view typed, const std::string& where, GatheredAddresses& gathered) {
  AddressCheck check = CheckAddress(typed);
  if (check.accepted) {
    gathered.entries.push_back(std::move(check.text));
  } else {
    gathered.refusals.push_back(where + Shown(std::string(typed)) + ": " + check.text);
  }
}

// The result is a view into text, which must outlive it. For "  h:8080/2  " first is 2 and the
// last kept character is at 9, so 8 characters remain.
std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One address a line; blank lines and "#" comments are no addresses.
void TakeLines(std::istream& in, const std::string& name, GatheredAddresses& gathered) {
  // Skipped lines count too, so that the number in a refusal is the one an editor shows.
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // getline leaves the "\r" of a Windows line end, which TrimBlanks does not remove and
    // CheckAddress would refuse as a control character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view address = TrimBlanks(line);
    if (address.empty() || address.front() == '#') continue;
    Take(address, name + " line " + std::to_string(number) + ": ", gathered);
  }
}

// The Windows form of a local file's path, given in Windows form ("C:\pages\a.html",
// "\a.html") or as a host path, relative ones from the current folder.
std::string WindowsFormOfLocal(const std::string& path) {
  if (platform::HasDrive(path) || path.starts_with("\\")) {
    std::string windows = path;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return platform::WindowsFormOfHostPath(absolute.lexically_normal().string());
}

void TakeLocal(const std::string& path, GatheredAddresses& gathered) {
  std::string windows = WindowsFormOfLocal(path);
  struct stat found {};
  bool exists = false;
  // The order matters: found is looked at only once exists is true. A folder fails S_ISREG and is
  // refused like a missing file.
  if (!platform::HostPath(windows, found, exists) || !exists || !S_ISREG(found.st_mode)) {
    gathered.refusals.push_back("--local " + Shown(path) + ": no such file");
    return;
  }
  // Goes in without CheckAddress, which would take the drive letter for a scheme and refuse it.
  gathered.entries.push_back(windows);
}

}  // namespace

std::unique_ptr<std::istream> OpenHostFile(const std::string& hostPath) {
  auto in = std::make_unique<std::ifstream>(hostPath, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

GatheredAddresses GatherAddresses(const std::vector<AddSource>& sources, std::istream& standardInput,
                                  const ListFileOpener& open) {
  GatheredAddresses gathered;
  // Counts only the arguments that hold addresses: in "-i list.txt h/a" the word h/a is argument
  // 1.
  int word = 0;
  for (const AddSource& source : sources) {
    switch (source.kind) {
      case AddSource::Kind::kWords:
        ++word;
        for (const std::string& address : SplitAddressBox(source.text + ","))
          Take(address, "argument " + std::to_string(word) + ": ", gathered);
        break;
      case AddSource::Kind::kFile:
        if (std::unique_ptr<std::istream> in = open(source.text)) {
          TakeLines(*in, Shown(source.text), gathered);
        } else {
          gathered.refusals.push_back(Shown(source.text) + ": cannot be read");
        }
        break;
      case AddSource::Kind::kStandardInput:
        TakeLines(standardInput, "standard input", gathered);
        break;
      case AddSource::Kind::kLocal:
        TakeLocal(source.text, gathered);
        break;
    }
  }
  return gathered;
}

}  // namespace Window
