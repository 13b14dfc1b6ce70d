// Fixture for tests of module STATUS: a fresh drive C: with the program in C:\Prog,
// the suite's temporary directory C:\Temp holding the STATUS databank, the clock
// frozen at 08-15-2004 17:03:15, short waits, a warning hook that answers at once, a
// host that cannot tell which programs run (so a running entry is trusted), and the
// state of Data, File and STATUS reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databank/data.h"
#include "logfiles/file.h"
#include "platform/process.h"
#include "platform/ui_hooks.h"
#include "status/status.h"
#include "tests/support/temp_tree.h"

namespace testing_support {

inline constexpr char kStatusDatabank[] = "C:\\Temp\\STATUS";

class StatusTest : public ::testing::Test {
 protected:
  StatusTest() {
    ResetModules();
    tree.host().clock = August15();
    tree.host().vars["ZEL_POLL_INTERVAL"] = "0.02";
    tree.host().vars["ZEL_START_TIMEOUT"] = "0.3";
    tree.host().vars["ZEL_REPAIR_TIMEOUT"] = "0.3";
    platform::InstallWarningHook([this](const std::string& title, const std::string& text) {
      warnings.push_back({title, text});
    });
    platform::InstallProcessListing([] { return std::nullopt; });
  }
  ~StatusTest() override {
    platform::InstallProcessListing({});
    platform::InstallWarningHook(nullptr);
    platform::InstallEventsHook(nullptr);
    ResetModules();
  }

  static void ResetModules() {
    Data::ResetModuleState();
    File::ResetModuleState();
    STATUS::ResetModuleState();
  }

  // The locator names C:\Temp as the temporary directory and the STATUS databank in
  // it; the databank holds the given lines (no file when there are none).
  void StartAccess(const std::string& statusLines = "") {
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
    std::filesystem::create_directories(tree.Host("C:\\Temp"));
    if (!statusLines.empty()) tree.Write(kStatusDatabank, statusLines);
  }

  // Lines "Filler=..." that bring a databank to exactly size bytes with the lines
  // already in it (size must exceed them by a few hundred bytes).
  static std::string FilledTo(const std::string& lines, size_t size) {
    std::string text = lines;
    const std::string head = "Filler=";
    while (text.size() + 200 < size) text += head + std::string(93 - head.size(), 'x') + "\r\n";
    text += head + std::string(size - text.size() - head.size() - 2, 'x') + "\r\n";
    return text;
  }

  std::string StatusFile() const { return tree.Read(kStatusDatabank); }

  // The messages of the STATUS log lines, without time stamps and line ends.
  std::vector<std::string> StatusLog() const { return tree.LogMessages("C:\\Prog\\STATUS.log"); }

  // How many STATUS log lines carry exactly this message.
  size_t LogCount(const std::string& message) const {
    size_t count = 0;
    for (const std::string& line : StatusLog()) count += line == message ? 1 : 0;
    return count;
  }

  struct Warning {
    std::string title;
    std::string text;
  };
  std::vector<Warning> warnings;
  TempTree tree;
};

}  // namespace testing_support
