// The programs the scan benchmark compares, each run from a clean folder of its own
// against a server of the bench's pages, and checked: a run counts only when the program
// succeeded, stored every page byte for byte and sent the requests it should.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/launcher.h"
#include "bench/page_source.h"
#include "bench/timed_child.h"

namespace bench_support {

// Pages 1 to count, all of one size, each answered after the same delay; on a server
// whose delays vary, after one drawn from 0 to twice that.
struct Site {
  int32_t count = 0;
  int64_t size = 0;
  int32_t delayMillis = 0;
  bool delaysVary = false;
};

// "1,000 x 10 KB, 20 ms", "1,000 x 10 KB, 0-40 ms at random" or "1,000 x 10 KB, no delay"
std::string SiteText(const Site& site);
// "1,000 x 10 KB"
std::string PagesText(const Site& site);
// "10,000"
std::string Thousands(int64_t number);

struct Measured {
  std::string tool;  // "tarnwick scan", "wget -i", ...
  ChildFigures figures;
  int64_t requests = 0;  // pages the server sent during the run
  std::string problem;   // empty when the run succeeded and was checked
  bool ok() const { return problem.empty(); }
};

// A folder of its own for every run, and what the runs share: the server, the
// launcher, the time limit, where tarnwick is.
class ScanTools {
 public:
  ScanTools(PageSource& server, Launcher& launcher, std::string workFolder, std::string tarnwickPath,
            double timeLimitSeconds);

  // A new empty folder under the work folder; empty text when it cannot be made.
  std::string NewPlace(const std::string& name);
  // The folder that NewPlace made under this name.
  std::string Place(const std::string& name) const { return workFolder_ + "/" + name; }
  // Removes that folder, so large pages do not pile up.
  void Remove(const std::string& name);

  // `tarnwick add` of the site's addresses, then the timed `tarnwick scan`.
  Measured TarnwickFirstScan(const std::string& place, const Site& site);
  // `tarnwick scan` once more over a place whose pages are all stored.
  Measured TarnwickSecondScan(const std::string& place, const Site& site);
  Measured CurlParallel(const std::string& place, const Site& site);
  Measured Wget(const std::string& place, const Site& site);
  // `wget -nc` over a place where Wget stored the site.
  Measured WgetNoClobber(const std::string& place, const Site& site);

 private:
  std::vector<std::string> Addresses(const Site& site) const;
  std::vector<std::string> Environment(const std::string& place) const;
  bool AddToAddressList(const std::string& place, const Site& site, std::string& problem);
  // Runs the timed program and checks its exit, the pages and the request count.
  Measured Timed(const std::string& tool, const std::string& place, std::vector<std::string> argv,
                 const std::string& pageFolder, const std::string& pagePrefix, const Site& site,
                 int64_t expectedRequests);

  PageSource& server_;
  Launcher& launcher_;
  std::string workFolder_;
  std::string tarnwickPath_;
  double timeLimitSeconds_;
};

}  // namespace bench_support
