// AppendSerial in a long run on one list: the time per call when the list holds
// 1,000 entries against the time per call at 10,000 entries.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/ratio_report.h"
#include "databank/data.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kTimedCalls = 200;

std::string Address(int64_t i) { return "http://example.test/pages/page" + std::to_string(i) + ".html"; }

// A fresh module state and an empty list, then `entries` appends in a row; the timed
// calls go on with the same run.
void BM_AppendSerial(benchmark::State& state) {
  static testing_support::TempTree tree;
  Data::ResetModuleState();
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  tree.Write("C:\\Temp\\.keep", "");
  std::filesystem::remove(tree.Host("C:\\Prog\\URL list"));
  Data::InitDatabankAccess();
  const int64_t entries = state.range(0);
  for (int64_t i = 1; i <= entries; ++i) Data::AppendSerial("URL list", "File", Address(i));
  int64_t next = entries + 1;
  for (auto _ : state) Data::AppendSerial("URL list", "File", Address(next++));
  if (Data::NextSerial("URL list", "File") != next) state.SkipWithError("the list lost an entry");
}

BENCHMARK(BM_AppendSerial)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kTimedCalls)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunAndReportRatios(argc, argv,
                                           {{"AppendSerial per call at 10,000 entries vs at 1,000 entries",
                                             "BM_AppendSerial/10000/iterations:200/repeats:5",
                                             "BM_AppendSerial/1000/iterations:200/repeats:5", 2.0}});
}
