// What a Query costs next to the file-system work it cannot avoid: a cached answer
// against one stat of the file, an answer read from a 1,000-line databank against one
// buffered read of the whole file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "bench/ratio_report.h"
#include "databank/data.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kLines = 1000;
const char kDatabank[] = "C:\\Prog\\Bench";

// One drive and databank for the whole run.
struct Fixture {
  Fixture() {
    std::string content;
    for (int i = 1; i <= kLines; ++i) {
      content += "Some key " + std::to_string(i) + "=value number " + std::to_string(i) + " of the list\r\n";
    }
    tree.Write(kDatabank, content);
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Prog\r\n");
    hostPath = tree.Host(kDatabank);
    Data::InitDatabankAccess();
  }
  testing_support::TempTree tree;
  std::string hostPath;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_StatOfTheFile(benchmark::State& state) {
  const std::string& path = fixture().hostPath;
  for (auto _ : state) {
    struct stat st {};
    benchmark::DoNotOptimize(::stat(path.c_str(), &st));
  }
}
BENCHMARK(BM_StatOfTheFile);

void BM_QueryFromReadCache(benchmark::State& state) {
  fixture();
  Data::ClearAllCaches();
  Data::Query(kDatabank, "Some key 500");
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(kDatabank, "Some key 500"));
}
BENCHMARK(BM_QueryFromReadCache);

void BM_BufferedReadOfTheFile(benchmark::State& state) {
  const std::string& path = fixture().hostPath;
  std::string buffer(1 << 17, '\0');
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_BufferedReadOfTheFile);

void BM_QueryReadingTheFile(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    Data::ClearAllCaches();
    benchmark::DoNotOptimize(Data::Query(kDatabank, "Some key 1000"));
  }
}
BENCHMARK(BM_QueryReadingTheFile);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunAndReportRatios(
      argc, argv,
      {{"Query answered from the read cache vs one stat", "BM_QueryFromReadCache", "BM_StatOfTheFile", 2.0},
       {"Query reading a 1,000-line databank vs one buffered read", "BM_QueryReadingTheFile",
        "BM_BufferedReadOfTheFile", 2.0}});
}
