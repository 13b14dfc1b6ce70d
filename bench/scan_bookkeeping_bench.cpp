// What a scan's bookkeeping costs per entry as the lists grow: for every entry, the
// address asked of the URL list, the test of "Local copies", and the append of a
// fetched page to it, as the scan makes them, without any transfer. Time per entry at
// 10,000 entries against time per entry at 100.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio_report.h"
#include "databank/data.h"
#include "logfiles/file.h"
#include "project/org.h"
#include "status/status.h"
#include "tests/support/temp_tree.h"

namespace {

const char kProject[] = "Tarnwick";

std::string PagePath(int64_t entry) { return "C:\\Prog\\Web" + std::to_string(entry) + ".html"; }

// A fresh drive with an address list of `entries` addresses and no local copies.
void FreshScanState(testing_support::TempTree& tree, int64_t entries) {
  Data::ResetModuleState();
  File::ResetModuleState();
  STATUS::ResetModuleState();
  Org::ResetModuleState();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  tree.Write("C:\\Temp\\STATUS", "Local ID=M42\r\n");
  Org::NewProjectDatabank(kProject, "URL list");
  std::string list = tree.Read("C:\\Prog\\URL list");
  for (int64_t i = 1; i <= entries; ++i) {
    list += "File" + std::to_string(i) + "=http://127.0.0.1:8080/page" + std::to_string(i) + ".html\r\n";
  }
  list += "Number of entries=" + std::to_string(entries) + "\r\n";
  tree.Write("C:\\Prog\\URL list", list);
  Org::NewProjectDatabank(kProject, "Local copies");
}

// A first scan's bookkeeping over the whole list, one entry per iteration.
void BM_ScanBookkeeping(benchmark::State& state) {
  const int64_t entries = state.range(0);
  testing_support::TempTree tree;
  FreshScanState(tree, entries);
  int64_t entry = 0;
  for (auto _ : state) {
    ++entry;
    std::string address =
        Data::Query(Org::ProjectDatabankPath(kProject, "URL list"), "File" + std::to_string(entry));
    if (!Org::IsInProjectList(kProject, "Local copies", PagePath(entry))) {
      Org::AddToProjectList(kProject, "Local copies", PagePath(entry));
    }
    benchmark::DoNotOptimize(address);
  }
  if (Data::NextSerial(Org::ProjectDatabankPath(kProject, "Local copies"), "File") != entries + 1) {
    state.SkipWithError("the list lost an entry");
  }
}
BENCHMARK(BM_ScanBookkeeping)->Arg(100)->Iterations(100)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanBookkeeping)->Arg(10000)->Iterations(10000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunAndReportRatios(argc, argv,
                                           {{"Scan bookkeeping per entry at 10,000 entries vs at 100",
                                             "BM_ScanBookkeeping/10000/iterations:10000/repeats:3",
                                             "BM_ScanBookkeeping/100/iterations:100/repeats:5", 1.5}});
}
