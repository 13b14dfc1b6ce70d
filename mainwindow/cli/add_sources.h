// The addresses that `tarnwick add` is given, read from its arguments, list files and
// standard input, and checked before anything is added: one refused address and
// nothing is added.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/cli/command_line.h"

namespace Window {

struct GatheredAddresses {
  // What goes into the list, in order: web addresses, and Windows-form paths of local
  // files, which the list stores as their resource addresses.
  std::vector<std::string> entries;
  // Why each refused address was refused, with where it came from.
  std::vector<std::string> refusals;
};

// Opens a list file by its host path; null when it cannot be read.
using ListFileOpener = std::function<std::unique_ptr<std::istream>(const std::string& hostPath)>;

GatheredAddresses GatherAddresses(const std::vector<AddSource>& sources, std::istream& standardInput,
                                  const ListFileOpener& open);

// Opens host files for reading.
std::unique_ptr<std::istream> OpenHostFile(const std::string& hostPath);

}  // namespace Window
