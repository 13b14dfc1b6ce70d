/*
 * Runs tarnwick, curl and wget as timed child programs against a page server and turns each run
 * into a Measured record. NewPlace prepares a folder, a first run fills it with pages, and
 * TarnwickSecondScan and WgetNoClobber then run over that same folder, so they depend on what the
 * earlier run left there. The timed runs all go through Timed, which launches the program, reads
 * the server's page count and compares the stored files with the expected bytes. Failures travel
 * as text in the problem field, and an empty text means success.
 */
#include "bench/scan_tools.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "bench/bench_pages.h"
#include "platform/files.h"
#include "platform/host.h"

namespace bench_support {

namespace {

// Addresses per `tarnwick add`, well below the limit of one command line.
constexpr size_t kAddressesPerAdd = 1000;
// The folder that stands for drive C: in a place, and tarnwick's program directory on it.
const char kDriveC[] = "/drive_c";
const char kProgramFolder[] = "/drive_c/Tarnwick";
const char kProgramDir[] = "C:\\Tarnwick";
// Where wget and curl store the pages.
const char kPageFolder[] = "/pages";

// Picks the largest unit that divides the size exactly, so nothing is rounded: 10240 gives "10
// KB", while 1536 stays "1,536 bytes".
std::string SizeText(int64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return Thousands(bytes / (1024 * 1024)) + " MB";
  if (bytes % 1024 == 0) return Thousands(bytes / 1024) + " KB";
  return Thousands(bytes) + " bytes";
}

bool WriteWhole(const std::string& hostPath, const std::string& bytes) {
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kTruncate, false);
  return file.ok() && file.Write(bytes);
}

bool ReadWhole(const std::string& hostPath, std::string& bytes) {
  platform::File file = platform::File::OpenHost(hostPath, platform::OpenMode::kRead, false);
  return file.ok() && file.ReadAll(bytes);
}

// Empty when every page 1..count stands in folder as prefix + i + ".html" with the
// bytes the server sent; otherwise the first fault found.
std::string CheckPages(const std::string& folder, const std::string& prefix, const Site& site) {
  std::string stored;
  for (int32_t index = 1; index <= site.count; ++index) {
    const std::string name = prefix + std::to_string(index) + ".html";
    // A page that exists but cannot be opened or read is reported as missing too.
    if (!ReadWhole(folder + "/" + name, stored)) return name + " is missing";
    if (stored != PageBytes(index, site.size)) {
      return name + " holds " + std::to_string(stored.size()) + " bytes that are not the page sent";
    }
  }
  return {};
}

// Turns a child's figures into a problem text, empty on success. The order matters: the exit
// status is looked at only for a child that started and ended within its limit, so a killed one is
// reported as timed out.
std::string FiguresProblem(const ChildFigures& figures, double timeLimitSeconds) {
  if (!figures.started) return "could not be started";
  if (figures.timedOut) {
    return "killed after the time limit of " + std::to_string(static_cast<int>(timeLimitSeconds)) + " s";
  }
  if (figures.exitStatus != 0) return "exit status " + std::to_string(figures.exitStatus);
  return {};
}

}  // namespace

std::string Thousands(int64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right end, so an inserted comma never shifts the positions still to come:
  // 1234567 becomes 1234,567 at position 4, then 1,234,567 at position 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::string PagesText(const Site& site) { return Thousands(site.count) + " x " + SizeText(site.size); }

std::string SiteText(const Site& site) {
  // Without a delay, delaysVary has no effect on the text. A varying delay of 20 prints as "0-40
  // ms at random", the upper end being twice the stored value.
  if (site.delayMillis <= 0) return PagesText(site) + ", no delay";
  if (site.delaysVary)
    return PagesText(site) + ", 0-" + std::to_string(2 * site.delayMillis) + " ms at random";
  return PagesText(site) + ", " + std::to_string(site.delayMillis) + " ms";
}

// The server and launcher are kept as references, so both must outlive this object.
ScanTools::ScanTools(PageSource& server, Launcher& launcher, std::string workFolder, std::string tarnwickPath,
                     double timeLimitSeconds)
    : server_(server),
      launcher_(launcher),
      workFolder_(std::move(workFolder)),
      tarnwickPath_(std::move(tarnwickPath)),
      timeLimitSeconds_(timeLimitSeconds) {}

// Deletes whatever an earlier run stored under this name, so it must not be called between a first
// run and the repeat run that relies on its pages.
std::string ScanTools::NewPlace(const std::string& name) {
  const std::string place = Place(name);
  std::error_code error;
  std::filesystem::remove_all(place, error);
  std::filesystem::create_directories(place + kProgramFolder, error);
  // Checked before the next call, which would overwrite the error.
  if (error) return {};
  std::filesystem::create_directories(place + kPageFolder, error);
  return error ? std::string() : place;
}

void ScanTools::Remove(const std::string& name) {
  std::error_code error;
  std::filesystem::remove_all(Place(name), error);
}

// Lists the addresses in page order, from 1 to count. CurlParallel numbers its output files by
// that order, and CheckPages expects page i under number i. The address carries the size and delay
// but not delaysVary.
std::vector<std::string> ScanTools::Addresses(const Site& site) const {
  std::vector<std::string> addresses;
  for (int32_t index = 1; index <= site.count; ++index) {
    addresses.push_back(server_.Origin() + PagePath(index, site.size, site.delayMillis));
  }
  return addresses;
}

// Only what the programs need: no proxy settings, no user configuration (HOME is
// the place), a drive C: of the place's own for tarnwick.
std::vector<std::string> ScanTools::Environment(const std::string& place) const {
  return {"PATH=" + platform::host().Var("PATH").value_or("/usr/bin:/bin"), "HOME=" + place, "LC_ALL=C",
          "ZEL_DRIVE_C=" + place + kDriveC, std::string("ZEL_PROGRAM_DIR=") + kProgramDir};
}

// Adds the addresses in order, one command after another, and stops at the first failure with
// problem set. For 2,500 pages it runs three commands, with 1,000, 1,000 and 500 addresses; for
// none it runs nothing and succeeds.
bool ScanTools::AddToAddressList(const std::string& place, const Site& site, std::string& problem) {
  const std::vector<std::string> addresses = Addresses(site);
  for (size_t first = 0; first < addresses.size(); first += kAddressesPerAdd) {
    ChildRun run;
    run.argv = {tarnwickPath_, "add"};
    const size_t end = std::min(addresses.size(), first + kAddressesPerAdd);
    run.argv.insert(run.argv.end(), addresses.begin() + static_cast<std::ptrdiff_t>(first),
                    addresses.begin() + static_cast<std::ptrdiff_t>(end));
    run.env = Environment(place);
    run.outputPath = place + "/add.log";
    run.timeLimitSeconds = timeLimitSeconds_;
    problem = FiguresProblem(launcher_.Run(run), timeLimitSeconds_);
    if (!problem.empty()) {
      problem = "tarnwick add: " + problem;
      return false;
    }
  }
  return true;
}

Measured ScanTools::Timed(const std::string& tool, const std::string& place, std::vector<std::string> argv,
                          const std::string& pageFolder, const std::string& pagePrefix, const Site& site,
                          int64_t expectedRequests) {
  Measured measured;
  measured.tool = tool;
  ChildRun run;
  run.argv = std::move(argv);
  run.env = Environment(place);
  run.outputPath = place + "/output.log";
  run.timeLimitSeconds = timeLimitSeconds_;
  // Reset right before the launch and read right after it, so that pages served to earlier runs
  // are not counted.
  server_.ResetCount();
  measured.figures = launcher_.Run(run);
  measured.requests = server_.PagesServed();
  measured.problem = FiguresProblem(measured.figures, timeLimitSeconds_);
  // Each later check runs only while no problem is known, so the first cause is the one reported.
  // The figures stay filled in either way.
  if (measured.problem.empty()) measured.problem = CheckPages(pageFolder, pagePrefix, site);
  if (measured.problem.empty() && measured.requests != expectedRequests) {
    measured.problem = "the server sent " + std::to_string(measured.requests) + " pages where " +
                       std::to_string(expectedRequests) + " were due";
  }
  if (!measured.problem.empty()) measured.problem += " (output in " + run.outputPath + ")";
  return measured;
}

Measured ScanTools::TarnwickFirstScan(const std::string& place, const Site& site) {
  Measured measured;
  measured.tool = "tarnwick scan";
  // Adding happens outside Timed, so its duration is not in the figures. If it fails, the result
  // carries only the tool name and the problem.
  if (!AddToAddressList(place, site, measured.problem)) return measured;
  return Timed(measured.tool, place, {tarnwickPath_, "scan"}, place + kProgramFolder, "Web", site,
               site.count);
}

Measured ScanTools::TarnwickSecondScan(const std::string& place, const Site& site) {
  // Expects 0 requests: the scan must leave stored pages alone, yet they are still compared byte
  // for byte afterwards.
  return Timed("tarnwick scan", place, {tarnwickPath_, "scan"}, place + kProgramFolder, "Web", site, 0);
}

Measured ScanTools::CurlParallel(const std::string& place, const Site& site) {
  const std::string pages = place + kPageFolder;
  std::string config;
  int32_t index = 0;
  for (const std::string& address : Addresses(site)) {
    // Each url line is paired with its own output line, so the third address is stored as 3.html
    // however the parallel transfers finish.
    config += "url = \"" + address + "\"\noutput = \"" + pages + "/" + std::to_string(++index) + ".html\"\n";
  }
  const std::string configPath = place + "/curl.config";
  if (!WriteWhole(configPath, config)) return {"curl --parallel", {}, 0, "could not write " + configPath};
  return Timed("curl --parallel", place,
               {"curl", "-q", "-s", "-S", "--fail", "--parallel", "--parallel-max", "8", "-K", configPath},
               pages, "", site, site.count);
}

Measured ScanTools::Wget(const std::string& place, const Site& site) {
  std::string list;
  for (const std::string& address : Addresses(site)) list += address + "\n";
  const std::string listPath = place + "/list.txt";
  if (!WriteWhole(listPath, list)) return {"wget -i", {}, 0, "could not write " + listPath};
  const std::string pages = place + kPageFolder;
  // wget names each file after the last part of its address, hence the empty prefix in the check.
  return Timed("wget -i", place, {"wget", "--no-config", "-q", "-i", listPath, "-P", pages}, pages, "", site,
               site.count);
}

// Reuses the list.txt and the pages that Wget left in this place, so Wget must have run there
// first. With -nc wget skips files that already exist, which is why 0 requests are due.
Measured ScanTools::WgetNoClobber(const std::string& place, const Site& site) {
  const std::string pages = place + kPageFolder;
  return Timed("wget -nc -i", place,
               {"wget", "--no-config", "-q", "-nc", "-i", place + "/list.txt", "-P", pages}, pages, "", site,
               0);
}

}  // namespace bench_support
