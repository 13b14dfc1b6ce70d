// NumberOfLines of a 10,000-line databank against one buffered read of its file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio_report.h"
#include "databank/data.h"
#include "platform/files.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kLines = 10000;
const char kDatabank[] = "C:\\Prog\\URL list";

// Built on first use and kept until the program exits, so main and both benchmarks share one tree.
testing_support::TempTree& Tree() {
  static testing_support::TempTree tree;
  return tree;
}

void WriteDatabank() {
  std::string content;
  for (int i = 1; i <= kLines; ++i) {
    std::string n = std::to_string(i);
    content += "File" + n + "=http://example.test/pages/page" + n + ".html\r\n";
  }
  Tree().Write(kDatabank, content);
}

void BM_NumberOfLines(benchmark::State& state) {
  for (auto _ : state) {
    Data::ClearAllCaches();  // every call counts from the file
    benchmark::DoNotOptimize(Data::NumberOfLines(kDatabank));
  }
  // Checked once after the timed loop, so a wrong count fails the benchmark without the check
  // adding to its time.
  if (Data::NumberOfLines(kDatabank) != kLines) state.SkipWithError("wrong line count");
}

void BM_BufferedRead(benchmark::State& state) {
  // Declared outside the loop so that the string can keep its storage from one iteration to the
  // next.
  std::string content;
  for (auto _ : state) {
    platform::File file = platform::File::Open(kDatabank, platform::OpenMode::kRead);
    file.ReadAll(content);
    benchmark::DoNotOptimize(content.data());
  }
}

// Repetitions(5) adds "/repeats:5" to the benchmark's name, and main looks the results up by that
// full name: change the number in both places.
BENCHMARK(BM_NumberOfLines)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferedRead)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both files are written before InitDatabankAccess and before any benchmark runs.
  Tree().Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  WriteDatabank();
  Data::InitDatabankAccess();
  return bench_support::RunAndReportRatios(
      argc, argv,
      {{"NumberOfLines of a 10,000-line databank vs one buffered read", "BM_NumberOfLines/repeats:5",
        "BM_BufferedRead/repeats:5", 2.0}});
}
