/*
 * Puts the help page together from fixed blocks of text. HelpText begins with the usage and a line
 * on the program, adds the option blocks that fit the topic, and ends with the notes on folders,
 * variables and exit statuses. An empty topic gets all three option blocks, while scan, add or
 * list gets only its own.
 */
#include <string>

#include "mainwindow/cli/command_line.h"

namespace Window {

namespace {

// Ends with an empty line, as the blocks below do except the last, so that HelpText can join them
// without separators of its own.
constexpr char kAbout[] = "tarnwick fetches a numbered list of web addresses into local files.\n\n";

constexpr char kWherePagesLand[] =
    "Pages land in the program directory as Web1.html, Web2.html, ... (entry 1, 2, ...),\n"
    "beside the databanks \"URL list\" and \"Local copies\". The program directory is\n"
    "ZEL_PROGRAM_DIR when set, else the program's own folder, and when that folder is not\n"
    "writable C:\\Tarnwick on drive C:.\n\n";

constexpr char kAddresses[] =
    "Addresses need http:// or https://; host[:port]/path without a scheme gets http://.\n\n";

// The numbers in parentheses are defaults written out as text: one that changes where its variable
// is read has to be changed here as well. The body limit is 1024 * 1024 * 1024 bytes.
constexpr char kVariables[] =
    "Variables:\n"
    "  ZEL_PROGRAM_DIR           the program directory, in host or Windows form\n"
    "  ZEL_DRIVE_C               host folder that stands for drive C:\n"
    "                            (default ~/.local/share/zel/drive_c)\n"
    "  ZEL_HTTP_CONNECT_TIMEOUT  seconds to set up a connection (15)\n"
    "  ZEL_HTTP_TIMEOUT          seconds a transfer may receive nothing (30)\n"
    "  ZEL_HTTP_MAX_TIME         seconds a whole transfer may take (600)\n"
    "  ZEL_HTTP_MAX_BODY         bytes a page may have (1073741824)\n\n";

constexpr char kScanOptions[] =
    "scan options:\n"
    "  -j, --jobs N       page transfers under way at once, 1 to 1000 (8)\n"
    "  -q, --quiet        print only failures and the summary\n"
    "  --refresh          ask again for stored pages, with the stored ETag and\n"
    "                     Last-Modified; keep each unless a newer one comes\n"
    "  --retries N        tries more after a refused, reset or timed out connection or\n"
    "                     HTTP 408, 429, 500, 502, 503, 504, 0 to 100 (2)\n"
    "  --per-host N       transfers at once to one host, 1 to 1000 (8)\n"
    "  --wait SECONDS     least time between two requests to one host (0)\n"
    "  --user-agent TEXT  the User-Agent header (\"Tarnwick page indexer\")\n"
    "On a terminal the scan keeps a status line below the entries, redrawn in place\n"
    "(not with --quiet).\n\n";

constexpr char kAddOptions[] =
    "add options (addresses go to the end of the list in the order given):\n"
    "  ADDRESS            one or more, separated by commas or line ends\n"
    "  -i, --input FILE   the addresses in FILE, one a line; blank lines and lines\n"
    "                     starting with # are skipped\n"
    "  -                  the same from standard input\n"
    "  --local PATH       a local file, stored as its resource address\n"
    "                     (zel://ID/C:\\...); the scan does not fetch it\n"
    "  --                 the words after it are addresses, even when they start with -\n"
    "An address the scan cannot fetch is refused, and then nothing is added.\n\n";

// Has to agree with StateText and JsonItem in list_command.cpp, which write these states and keys.
constexpr char kListOptions[] =
    "list prints one line per entry: number, address and state (stored, with size and\n"
    "date; failed; not fetched yet), separated by tabs; on a terminal a stored page's\n"
    "title from the search index follows as a fourth column.\n"
    "  --json             one JSON array of {\"number\", \"address\", \"state\"}, with\n"
    "                     \"size\", \"date\" and \"title\" (when it has one) for a stored page\n\n";

// A scan ended by a signal follows the shell's custom of 128 plus the signal number: SIGINT is 2,
// which gives 130, and SIGTERM is 15, which gives 143.
constexpr char kExitStatuses[] =
    "Exit status:\n"
    "  0    done: every entry stored or skipped, every address added\n"
    "  1    some entry failed, the list is empty, or the list cannot be written\n"
    "  2    a wrong command, option or address\n"
    "  130  a scan ended by SIGINT (Ctrl-C)\n"
    "  143  a scan ended by SIGTERM\n";

}  // namespace

// A topic that is none of the three is no error here: it gets no option block but keeps the rest.
std::string HelpText(const std::string& topic) {
  std::string text = std::string(kUsage) + "\n" + kAbout;
  if (topic == "scan" || topic.empty()) text += kScanOptions;
  if (topic == "add" || topic.empty()) text += kAddOptions;
  if (topic == "list" || topic.empty()) text += kListOptions;
  // Left out for list alone, which takes no addresses.
  if (topic != "list") text += std::string(kAddresses);
  return text + kWherePagesLand + kVariables + kExitStatuses;
}

}  // namespace Window
