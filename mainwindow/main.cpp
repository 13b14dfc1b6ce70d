// tarnwick: the page indexer. Without a command it opens the window; `scan` and `add`
// do the window's work from the command line, `search` finds stored pages.
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/cli/add_sources.h"
#include "mainwindow/cli/command_line.h"
#include "mainwindow/cli/list_command.h"
#include "mainwindow/cli/scan_command.h"
#include "mainwindow/cli/scan_options.h"
#include "mainwindow/display_check.h"
#include "mainwindow/fetch_environment.h"
#include "mainwindow/indexer.h"
#include "mainwindow/loaded_page_fetcher.h"
#include "mainwindow/modules.h"
#include "mainwindow/qt/window_module.h"
#include "mainwindow/search/index_rebuild.h"
#include "mainwindow/search/scan_indexing.h"
#include "mainwindow/search/search_command.h"
#include "platform/host.h"
#include "platform/resolve.h"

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

std::string Var(const char* name) { return platform::host().Var(name).value_or(""); }

// Why the window cannot open on the display it would go to; nullopt when it can try.
std::optional<std::string> UnreachableDisplay(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!Window::WindowGoesToX(args, Var("QT_QPA_PLATFORM"), Var("WAYLAND_DISPLAY"))) return std::nullopt;
  return Window::UnreachableXDisplay(Var("DISPLAY"));
}

// The module's entry point; null, with a message, when it cannot be loaded.
void* EntryPoint(const char* fileName, const char* name, const char* what) {
  std::string error;
  void* entry = Window::ModuleEntryPoint(fileName, name, error);
  if (entry == nullptr) std::cerr << "tarnwick: cannot load " << what << ": " << error << "\n";
  return entry;
}

int RunWindow(int argc, char** argv) {
  if (!CanOpenWindow(argc, argv)) {
    std::cerr << "tarnwick: no display to open the window on; `tarnwick scan` scans without one\n";
    return 1;
  }
  if (std::optional<std::string> why = UnreachableDisplay(argc, argv)) {
    std::cerr << "tarnwick: " << *why << "; `tarnwick scan` scans without one\n";
    return 1;
  }
  auto run = reinterpret_cast<TarnwickRunWindowFunction>(
      EntryPoint(kTarnwickWindowModule, kTarnwickRunWindowName, "the window"));
  return run ? run(argc, argv) : 1;
}

// The transfers are loaded at the first fetch: a scan that finds every page stored
// starts without libcurl and the TLS libraries behind it.
int RunScan(const Window::Command& command) {
  const transfer::FetchOptions options =
      Window::WithScanOptions(command, Window::FetchOptionsFromEnvironment());
  Window::LoadedPageFetcher fetcher(
      [&options](std::string& error) { return Window::NewTransferFetcher(options, error); });
  const Window::ScanMode mode = command.refresh ? Window::ScanMode::kRefresh : Window::ScanMode::kNewPages;
  const Window::ScanView view{.quiet = command.quiet,
                              .terminal = !command.quiet && ::isatty(STDERR_FILENO) == 1};
  Window::ScanIndexing indexing(std::cerr);
  return Window::RunScanCommand(fetcher, options.jobs, std::cerr, view, mode, &indexing);
}

// Refused addresses are told, and then nothing is added: a list half added is worse
// than one to add again.
int Add(const std::vector<Window::AddSource>& sources) {
  constexpr size_t kRefusalsShown = 20;
  Window::GatheredAddresses gathered = Window::GatherAddresses(sources, std::cin, Window::OpenHostFile);
  if (gathered.refusals.empty()) return Window::RunAddCommand(gathered.entries, std::cout, std::cerr);
  for (size_t i = 0; i < std::min(gathered.refusals.size(), kRefusalsShown); ++i)
    std::cerr << "tarnwick: refused " << gathered.refusals[i] << "\n";
  if (gathered.refusals.size() > kRefusalsShown)
    std::cerr << "tarnwick: " << gathered.refusals.size() - kRefusalsShown << " more refused\n";
  std::cerr << "tarnwick: nothing added\n";
  return 2;
}

int Run(int argc, char** argv) {
  Window::Command command = Window::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  using Kind = Window::Command::Kind;
  // Where the pages go is told before any work, never with help or an error.
  if (command.kind != Kind::kHelp && command.kind != Kind::kVersion && command.kind != Kind::kUsageError) {
    if (std::optional<std::string> notice = platform::ProgramDirectoryNotice())
      std::cerr << "tarnwick: " << *notice << "\n";
  }
  switch (command.kind) {
    case Kind::kHelp:
      std::cout << Window::HelpText(command.topic);
      return 0;
    case Kind::kVersion:
      std::cout << "tarnwick " TARNWICK_VERSION "\n";
      return 0;
    case Kind::kUsageError:
      std::cerr << "tarnwick: " << command.error << "\n" << Window::kUsage;
      return 2;
    case Kind::kAdd:
      return Add(command.sources);
    case Kind::kList:
      return Window::RunListCommand(command.json, std::cout, ::isatty(STDOUT_FILENO) == 1);
    case Kind::kScan:
      return RunScan(command);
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
