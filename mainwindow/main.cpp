// tarnwick: the page indexer. Without a command it opens the window; `scan` and `add`
// do the window's work from the command line, `search` finds stored pages.
#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/cli/command_line.h"
#include "mainwindow/cli/scan_command.h"
#include "mainwindow/indexer.h"
#include "mainwindow/qt/window_module.h"
#include "mainwindow/scan_module.h"
#include "mainwindow/search/index_rebuild.h"
#include "mainwindow/search/search_command.h"
#include "platform/host.h"

namespace {

// Qt aborts when it finds no display; without one, say so and point to the scan.
bool CanOpenWindow(int argc, char** argv) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    std::optional<std::string> value = platform::host().Var(name);
    if (value && !value->empty()) return true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).find("platform") != std::string_view::npos) return true;
  }
  return false;
}

// A module beside the program, or where the installation puts it.
void* LoadModule(const char* fileName, std::string& error) {
  std::filesystem::path folder = std::filesystem::path(platform::host().ExecutablePath()).parent_path();
  for (const std::filesystem::path& candidate :
       {folder / fileName, folder / ".." / "lib" / "tarnwick" / fileName}) {
    if (!std::filesystem::exists(candidate)) continue;
    if (void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    error = ::dlerror();
    return nullptr;
  }
  error = std::string("no ") + fileName + " beside the program";
  return nullptr;
}

// The module's entry point; null, with a message, when it cannot be loaded.
void* EntryPoint(const char* fileName, const char* name, const char* what) {
  std::string error;
  void* module = LoadModule(fileName, error);
  void* entry = module ? ::dlsym(module, name) : nullptr;
  if (entry == nullptr)
    std::cerr << "tarnwick: cannot load " << what << ": " << (module ? "no entry point" : error) << "\n";
  return entry;
}

int RunWindow(int argc, char** argv) {
  if (!CanOpenWindow(argc, argv)) {
    std::cerr << "tarnwick: no display to open the window on; `tarnwick scan` scans without one\n";
    return 1;
  }
  auto run = reinterpret_cast<TarnwickRunWindowFunction>(
      EntryPoint(kTarnwickWindowModule, kTarnwickRunWindowName, "the window"));
  return run ? run(argc, argv) : 1;
}

int RunScan(int jobs) {
  auto run = reinterpret_cast<TarnwickRunScanFunction>(
      EntryPoint(kTarnwickScanModule, kTarnwickRunScanName, "the scan"));
  return run ? run(jobs) : 1;
}

int Run(int argc, char** argv) {
  Window::Command command = Window::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  using Kind = Window::Command::Kind;
  switch (command.kind) {
    case Kind::kHelp:
      std::cout << Window::kUsage;
      return 0;
    case Kind::kVersion:
      std::cout << "tarnwick " TARNWICK_VERSION "\n";
      return 0;
    case Kind::kUsageError:
      std::cerr << "tarnwick: " << command.error << "\n" << Window::kUsage;
      return 2;
    case Kind::kAdd:
      return Window::RunAddCommand(command.addresses, std::cout, std::cerr);
    case Kind::kScan:
      return RunScan(command.jobs);
    case Kind::kSearch:
      return search::RunSearchCommand(
          {command.query, command.json, command.limit, ::isatty(STDOUT_FILENO) == 1}, std::cout, std::cerr);
    case Kind::kIndexRebuild:
      return Window::RunIndexRebuild(std::cerr);
    case Kind::kWindow:
      break;
  }
  return RunWindow(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "tarnwick: " << error.what() << "\n";
    return 1;
  }
}
