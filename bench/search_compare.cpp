// How the search index does, from outside and on this machine: `tarnwick search`
// against `grep -ril` over the same 10,000 pages of generated prose (program start
// included), what indexing adds to a first scan of 1,000 pages, the index's size
// against the pages', and how `tarnwick index --rebuild` grows with the pages.
// The first search after the scan indexes first the pages that the scan left waiting,
// and is measured as a goal of its own, three times from the index files as the scan
// left them; the index is measured after it.
//
// SEARCH_COMPARE_SCALE (default 1) scales the page counts for a quick run.
#include <httplib.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/launcher.h"
#include "bench/ratio_report.h"
#include "bench/scan_tools.h"
#include "bench/text_pages.h"
#include "bench/timed_child.h"
#include "platform/host.h"

namespace {

using bench_support::ChildFigures;
using bench_support::GoalFigure;
using bench_support::Thousands;

constexpr int32_t kQueryPages = 10000;
constexpr int32_t kScanPages = 1000;
constexpr int32_t kSmallRebuildPages = 2500;
constexpr int64_t kPageSize = 10 * 1024;
constexpr uint32_t kSeed = 20201;
constexpr int kRuns = 7;
// Runs of the first search and of the rebuilds: each takes longer, and medians of 3
// stand where one run would read the machine's noise.
constexpr int kLongRuns = 3;
constexpr int kAddressesPerAdd = 500;
constexpr double kTimeLimitSeconds = 900;
constexpr int kListenBacklog = 512;

// Serves page i of the generated prose at /text/i.html.
class TextServer {
 public:
  explicit TextServer(const bench_support::TextPages& pages) {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(100000);
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listenSocket_ = sock;
    });
    server_.Get(R"(/text/(\d+)\.html)",
                [&pages](const httplib::Request& request, httplib::Response& response) {
                  response.set_content(pages.Page(std::stoi(request.matches[1].str()), kPageSize),
                                       "text/html; charset=utf-8");
                });
  }
  ~TextServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    // A second listen() on the bound socket only sets the length of its queue.
    if (port_ <= 0 || ::listen(listenSocket_, kListenBacklog) != 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return true;
  }
  std::string Url(int32_t index) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/text/" + std::to_string(index) + ".html";
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int listenSocket_ = -1;
};

// A drive C: of its own with the program directory C:\Tarnwick.
struct Place {
  std::string root;
  std::string programFolder() const { return root + "/drive_c/Tarnwick"; }
  std::vector<std::string> Environment() const {
    return {"PATH=" + platform::host().Var("PATH").value_or("/usr/bin:/bin"), "HOME=" + root, "LC_ALL=C",
            "ZEL_DRIVE_C=" + root + "/drive_c", "ZEL_PROGRAM_DIR=C:\\Tarnwick"};
  }
};

int64_t Bytes(const std::string& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, seconds < 1 ? "%.1f ms" : "%.2f s",
                seconds < 1 ? seconds * 1000 : seconds);
  return text;
}

class SearchBench {
 public:
  SearchBench(bench_support::Launcher& launcher, TextServer& server, std::string workFolder)
      : launcher_(launcher), server_(server), workFolder_(std::move(workFolder)) {}

  Place NewPlace(const std::string& name) const {
    Place place{workFolder_ + "/" + name};
    std::filesystem::create_directories(place.programFolder());
    return place;
  }

  ChildFigures Run(const Place& place, std::vector<std::string> argv, const std::string& log = "/dev/null") {
    bench_support::ChildRun run;
    run.argv = std::move(argv);
    run.env = place.Environment();
    run.outputPath = log;
    run.timeLimitSeconds = kTimeLimitSeconds;
    return launcher_.Run(run);
  }

  // `tarnwick add` of pages 1 to count; false when it failed.
  bool List(const Place& place, int32_t count) {
    for (int32_t first = 1; first <= count; first += kAddressesPerAdd) {
      std::vector<std::string> argv = {TARNWICK_PATH, "add"};
      for (int32_t i = first; i < first + kAddressesPerAdd && i <= count; ++i) argv.push_back(server_.Url(i));
      if (Run(place, argv).exitStatus != 0) return false;
    }
    return true;
  }

  // `tarnwick scan` of pages 1 to count into a new place; nullopt when a step failed.
  std::optional<ChildFigures> Scanned(const Place& place, int32_t count) {
    if (!List(place, count)) return std::nullopt;
    ChildFigures scan = Run(place, {TARNWICK_PATH, "scan"}, place.root + "/scan.log");
    if (scan.exitStatus != 0) return std::nullopt;
    return scan;
  }

 private:
  bench_support::Launcher& launcher_;
  TextServer& server_;
  std::string workFolder_;
};

GoalFigure Failed(std::string what, std::string problem) {
  GoalFigure goal;
  goal.what = std::move(what);
  goal.problem = std::move(problem);
  return goal;
}

// Indexing on, and off: a folder where the index file would go keeps a scan from
// opening it, and that scan goes on without indexing after one try.
GoalFigure ScanOverhead(SearchBench& bench, int32_t pages) {
  const std::string what = "first scan of " + Thousands(pages) + " pages, indexing vs not";
  std::vector<double> on;
  std::vector<double> off;
  for (int run = 0; run < 3; ++run) {
    Place indexed = bench.NewPlace("scan-indexed-" + std::to_string(run));
    Place plain = bench.NewPlace("scan-plain-" + std::to_string(run));
    std::filesystem::create_directories(plain.programFolder() + "/Search index.db");
    std::optional<ChildFigures> withIndex = bench.Scanned(indexed, pages);
    std::optional<ChildFigures> without = bench.Scanned(plain, pages);
    if (!withIndex || !without) return Failed(what, "a scan failed");
    on.push_back(withIndex->seconds);
    off.push_back(without->seconds);
    std::filesystem::remove_all(indexed.root);
    std::filesystem::remove_all(plain.root);
  }
  return {
      what, "indexing " + Seconds(Median(on)), "not " + Seconds(Median(off)), Median(on) / Median(off), 1.25,
      ""};
}

// Median times of `tarnwick search WORD` and of `grep -ril WORD` over the place's pages.
struct QueryTimes {
  double search = 0;
  double grep = 0;
};

std::optional<QueryTimes> TimeQueries(SearchBench& bench, const Place& place, const std::string& word) {
  std::vector<double> search;
  std::vector<double> grep;
  for (int run = 0; run < kRuns; ++run) {
    ChildFigures found = bench.Run(place, {TARNWICK_PATH, "search", word});
    ChildFigures grepped =
        bench.Run(place, {"grep", "-ril", "--include=*.html", word, place.programFolder()});
    if (found.exitStatus != 0 || grepped.exitStatus != 0) return std::nullopt;
    search.push_back(found.seconds);
    grep.push_back(grepped.seconds);
  }
  return QueryTimes{Median(search), Median(grep)};
}

GoalFigure QueryAgainstGrep(const std::optional<QueryTimes>& times, int32_t pages) {
  const std::string what = "query over " + Thousands(pages) + " pages, tarnwick search vs grep -ril";
  if (!times) return Failed(what, "a search found nothing");
  return {what,
          "search " + Seconds(times->search),
          "grep " + Seconds(times->grep),
          times->search / times->grep,
          0.1,
          ""};
}

// The first search after the scan, which indexes first what the scan left waiting.
struct FirstSearch {
  ChildFigures run;     // its median time, and whether a run failed
  int32_t found = 0;    // pages that a search right after it found
  int32_t holding = 0;  // pages that hold the word
};

// The index files as a scan left them ("Search index.db" and its companions), kept
// aside so that each first search starts from them.
class IndexAsScanned {
 public:
  explicit IndexAsScanned(const Place& place) : folder_(place.programFolder()), kept_(place.root + "/kept") {
    std::filesystem::create_directories(kept_);
    for (const std::string& name : Names(folder_))
      std::filesystem::copy_file(folder_ + "/" + name, kept_ + "/" + name);
  }
  void PutBack() const {
    for (const std::string& name : Names(folder_)) std::filesystem::remove(folder_ + "/" + name);
    for (const std::string& name : Names(kept_))
      std::filesystem::copy_file(kept_ + "/" + name, folder_ + "/" + name);
  }

 private:
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("Search index.db", 0) == 0) names.push_back(name);
    }
    return names;
  }

  std::string folder_;
  std::string kept_;
};

FirstSearch SearchRightAfterScan(SearchBench& bench, const Place& place, const std::string& word,
                                 int32_t pages) {
  const std::string log = place.root + "/first-search.log";
  FirstSearch first;
  const IndexAsScanned scanned(place);
  std::vector<double> seconds;
  for (int run = 0; run < kLongRuns; ++run) {
    if (run > 0) scanned.PutBack();
    ChildFigures figures = bench.Run(place, {TARNWICK_PATH, "search", word});
    seconds.push_back(figures.seconds);
    // A failed run stays the figure.
    if (run == 0 || first.run.exitStatus == 0) first.run = figures;
  }
  first.run.seconds = Median(seconds);
  // Then every page it could have found, untimed: printing them all is no part of a query.
  bench.Run(place, {TARNWICK_PATH, "search", "--limit", "10000", word}, log);
  std::ifstream hits(log);
  for (std::string line; std::getline(hits, line);)
    first.found += !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) ? 1 : 0;
  first.holding = bench_support::TextPages::PagesHoldingRareWord(pages);
  return first;
}

// It must find every page that holds the word, as quickly as any other search.
GoalFigure FirstQueryAgainstGrep(const FirstSearch& first, const std::optional<QueryTimes>& times,
                                 int32_t pages) {
  const std::string what = "first query right after a scan of " + Thousands(pages) + " pages vs grep -ril";
  if (first.run.exitStatus != 0 || first.found != first.holding)
    return Failed(
        what, "found " + std::to_string(first.found) + " of the " + std::to_string(first.holding) + " pages");
  if (!times) return Failed(what, "a search found nothing");
  return {what,
          "search " + Seconds(first.run.seconds),
          "grep " + Seconds(times->grep),
          first.run.seconds / times->grep,
          0.1,
          ""};
}

GoalFigure IndexSize(const Place& place, int32_t pages) {
  int64_t pageBytes = 0;
  for (int32_t i = 1; i <= pages; ++i)
    pageBytes += Bytes(place.programFolder() + "/Web" + std::to_string(i) + ".html");
  const std::string index = place.programFolder() + "/Search index.db";
  const int64_t indexBytes = Bytes(index) + Bytes(index + "-wal");
  auto megabytes = [](int64_t bytes) { return std::to_string(bytes / 1024 / 1024) + " MB"; };
  return {"index size vs the " + Thousands(pages) + " pages",
          "index " + megabytes(indexBytes),
          "pages " + megabytes(pageBytes),
          static_cast<double>(indexBytes) / static_cast<double>(pageBytes),
          0.5,
          ""};
}

// `tarnwick index --rebuild` of each place, the places taking turns kLongRuns times:
// the median time and the median peak of each; nullopt when a run failed.
std::optional<std::vector<ChildFigures>> RebuiltInTurn(SearchBench& bench, const std::vector<Place>& places) {
  std::vector<std::vector<double>> seconds(places.size());
  std::vector<std::vector<double>> peaks(places.size());
  for (int run = 0; run < kLongRuns; ++run) {
    for (size_t i = 0; i < places.size(); ++i) {
      ChildFigures figures = bench.Run(places[i], {TARNWICK_PATH, "index", "--rebuild"});
      if (figures.exitStatus != 0) return std::nullopt;
      seconds[i].push_back(figures.seconds);
      peaks[i].push_back(static_cast<double>(figures.peakKilobytes));
    }
  }
  std::vector<ChildFigures> medians(places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    medians[i].started = true;
    medians[i].exitStatus = 0;
    medians[i].seconds = Median(seconds[i]);
    medians[i].peakKilobytes = static_cast<long>(Median(peaks[i]));
  }
  return medians;
}

std::string MakeWorkFolder() {
  std::string pattern = platform::host().Var("TMPDIR").value_or("/tmp") + "/search_compare.XXXXXX";
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int32_t Scaled(int32_t pages) {
  double scale = std::atof(platform::host().Var("SEARCH_COMPARE_SCALE").value_or("1").c_str());
  return std::max<int32_t>(50, static_cast<int32_t>(pages * (scale > 0 ? scale : 1)));
}

std::vector<GoalFigure> Measure(SearchBench& bench, const std::string& rareWord) {
  const int32_t many = Scaled(kQueryPages);
  const int32_t few = Scaled(kSmallRebuildPages);
  std::vector<GoalFigure> goals;
  goals.push_back(ScanOverhead(bench, Scaled(kScanPages)));
  Place large = bench.NewPlace("large");
  Place small = bench.NewPlace("small");
  if (!bench.Scanned(large, many) || !bench.Scanned(small, few)) {
    goals.push_back(Failed("scans of the search pages", "a scan failed"));
    return goals;
  }
  const FirstSearch first = SearchRightAfterScan(bench, large, rareWord, many);
  const std::optional<QueryTimes> times = TimeQueries(bench, large, rareWord);
  goals.push_back(FirstQueryAgainstGrep(first, times, many));
  goals.push_back(QueryAgainstGrep(times, many));
  goals.push_back(IndexSize(large, many));
  const std::optional<std::vector<ChildFigures>> rebuilds = RebuiltInTurn(bench, {large, small});
  if (!rebuilds) {
    goals.push_back(Failed("index --rebuild", "a rebuild failed"));
    return goals;
  }
  const ChildFigures& largeRebuild = (*rebuilds)[0];
  const ChildFigures& smallRebuild = (*rebuilds)[1];
  goals.push_back({"index --rebuild time per page, " + Thousands(many) + " vs " + Thousands(few) + " pages",
                   Seconds(largeRebuild.seconds) + " / " + Thousands(many),
                   Seconds(smallRebuild.seconds) + " / " + Thousands(few),
                   (largeRebuild.seconds / many) / (smallRebuild.seconds / few), 1.25, ""});
  goals.push_back(
      {"index --rebuild peak memory, " + Thousands(many) + " vs " + Thousands(few) + " pages",
       std::to_string(largeRebuild.peakKilobytes / 1024) + " MB",
       std::to_string(smallRebuild.peakKilobytes / 1024) + " MB",
       static_cast<double>(largeRebuild.peakKilobytes) / static_cast<double>(smallRebuild.peakKilobytes),
       1.25, ""});
  return goals;
}

}  // namespace

int main() {
  // First of all, while this process is small and has no threads.
  bench_support::Launcher launcher;
  if (!launcher.Start()) {
    std::fprintf(stderr, "search_compare: could not fork the launcher of the measured programs\n");
    return 1;
  }
  const bench_support::TextPages pages(kSeed);
  TextServer server(pages);
  const std::string workFolder = MakeWorkFolder();
  if (!server.Start() || workFolder.empty()) {
    std::fprintf(stderr, "search_compare: no page server or no work folder\n");
    return 1;
  }
  std::printf("Pages of about %lld bytes; the query is the word \"%s\", in one page of 50; work folder %s\n",
              static_cast<long long>(kPageSize), pages.RareWord().c_str(), workFolder.c_str());
  std::fflush(stdout);
  SearchBench bench(launcher, server, workFolder);
  const std::vector<GoalFigure> goals = Measure(bench, pages.RareWord());
  const int status = bench_support::PrintGoalTable(goals);
  std::error_code error;
  std::filesystem::remove_all(workFolder, error);
  return status;
}
