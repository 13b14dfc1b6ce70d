// tarnwick: the page indexer. Without a command it opens the window; `scan` and `add`
// do the window's work from the command line.
#include <QApplication>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/cli/command_line.h"
#include "mainwindow/cli/scan_command.h"
#include "mainwindow/qt/close_on_signals.h"
#include "mainwindow/qt/main_window.h"
#include "mainwindow/transfer_page_fetcher.h"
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

int RunWindow(int argc, char** argv) {
  if (!CanOpenWindow(argc, argv)) {
    std::cerr << "tarnwick: no display to open the window on; `tarnwick scan` scans without one\n";
    return 1;
  }
  QApplication application(argc, argv);
  Window::TransferPageFetcher fetcher(Window::FetchOptionsFromEnvironment());
  Window::MainWindow window(fetcher);
  Window::CloseOnSignals closeOnSignals(window);
  window.Load();
  window.show();
  return QApplication::exec();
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
    case Kind::kScan: {
      transfer::FetchOptions options = Window::FetchOptionsFromEnvironment();
      options.jobs = command.jobs > 0 ? command.jobs : Window::kDefaultJobs;
      Window::TransferPageFetcher fetcher(options);
      return Window::RunScanCommand(fetcher, options.jobs, std::cerr);
    }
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
