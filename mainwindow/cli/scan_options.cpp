/*
 * Lays the command line's transfer settings over the given ones, leaving those it does not mention
 * as they were.
 */
#include "mainwindow/cli/scan_options.h"

#include <cmath>

#include "mainwindow/indexer.h"

namespace Window {

transfer::FetchOptions WithScanOptions(const Command& command, transfer::FetchOptions options) {
  // Unlike the others, jobs is always replaced: without a positive number the default applies.
  options.jobs = command.jobs > 0 ? command.jobs : kDefaultJobs;
  if (command.retries) options.retries = *command.retries;
  if (command.perHost) options.perHost = *command.perHost;
  // Rounded to whole milliseconds, not cut off: 1.5 seconds become 1500.
  if (command.waitSeconds)
    options.wait = std::chrono::milliseconds(std::llround(*command.waitSeconds * 1000));
  if (command.userAgent) options.userAgent = *command.userAgent;
  return options;
}

}  // namespace Window
