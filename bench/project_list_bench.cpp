// What the project lists cost: a test of a 10,000-entry list against one read of its
// file, whole or line by line, and AddToProjectList in a long run on one list, the
// time per call at 1,000 entries against the time per call at 10,000.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/ratio_report.h"
#include "databank/data.h"
#include "databank/lines.h"
#include "logfiles/file.h"
#include "platform/files.h"
#include "project/org.h"
#include "status/status.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kListEntries = 10000;
constexpr int kTimedCalls = 200;

std::string PageFile(int64_t i) { return "Web" + std::to_string(i) + ".html"; }

// One drive for the whole run: the STATUS databank with a local ID in C:\Temp and the
// project's lists in C:\Prog.
testing_support::TempTree& Tree() {
  static testing_support::TempTree tree;
  return tree;
}

void FreshModules() {
  Data::ResetModuleState();
  File::ResetModuleState();
  STATUS::ResetModuleState();
  Org::ResetModuleState();
  Tree().Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  Tree().Write("C:\\Temp\\STATUS", "Local ID=M42\r\n");
}

// "Local copies" with 10,000 entries as AddToProjectList makes them, and a
// "Number of entries" line; its host path.
const std::string& LongList() {
  static const std::string hostPath = [] {
    FreshModules();
    Org::NewProjectDatabank("Tarnwick", "Local copies");
    std::string content = "INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\n";
    for (int i = 1; i <= kListEntries; ++i) {
      content += "File" + std::to_string(i) + "=zel://M42/C:\\Prog\\" + PageFile(i) + "\r\n";
    }
    content += "Number of entries=" + std::to_string(kListEntries) + "\r\n";
    Tree().Write("C:\\Prog\\Local copies", content);
    return Tree().Host("C:\\Prog\\Local copies");
  }();
  return hostPath;
}

void BM_BufferedReadOfTheList(benchmark::State& state) {
  const std::string& path = LongList();
  std::string buffer(std::filesystem::file_size(path) + 1, '\0');
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_BufferedReadOfTheList);

// The same file read line by line through the store's line reader.
void BM_LineByLineReadOfTheList(benchmark::State& state) {
  LongList();
  for (auto _ : state) {
    auto info = platform::StatFile("C:\\Prog\\Local copies");
    platform::File file = platform::File::OpenHost(info->hostPath, platform::OpenMode::kRead);
    Data::detail::LineReader reader(file);
    std::string_view line;
    int64_t position = 0;
    int64_t lines = 0;
    while (reader.Next(line, position)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LineByLineReadOfTheList);

// A path that no entry ends with: the whole list is read.
void BM_IsInProjectList(benchmark::State& state) {
  LongList();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web0.html"));
  }
}
BENCHMARK(BM_IsInProjectList);

// As above with every cache emptied first, so the line count is read from the file too.
void BM_IsInProjectListCountingLines(benchmark::State& state) {
  LongList();
  for (auto _ : state) {
    Data::ClearAllCaches();
    benchmark::DoNotOptimize(Org::IsInProjectList("Tarnwick", "Local copies", "C:\\Prog\\Web0.html"));
  }
}
BENCHMARK(BM_IsInProjectListCountingLines);

// Fresh module state and an empty list, then `entries` adds in a row; the timed calls
// go on with the same run.
void BM_AddToProjectList(benchmark::State& state) {
  FreshModules();
  std::filesystem::remove(Tree().Host("C:\\Prog\\URL list"));
  const int64_t entries = state.range(0);
  for (int64_t i = 1; i <= entries; ++i) Org::AddToProjectList("Tarnwick", "URL list", PageFile(i));
  int64_t next = entries + 1;
  for (auto _ : state) Org::AddToProjectList("Tarnwick", "URL list", PageFile(next++));
  if (Data::NextSerial(Org::ProjectDatabankPath("Tarnwick", "URL list"), "File") != next) {
    state.SkipWithError("the list lost an entry");
  }
}
BENCHMARK(BM_AddToProjectList)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kTimedCalls)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunAndReportRatios(
      argc, argv,
      {{"IsInProjectList on 10,000 entries vs one buffered read of the whole file", "BM_IsInProjectList",
        "BM_BufferedReadOfTheList", 2.0},
       {"IsInProjectList on 10,000 entries vs one line-by-line read", "BM_IsInProjectList",
        "BM_LineByLineReadOfTheList", 2.0},
       {"IsInProjectList counting the lines too vs one line-by-line read", "BM_IsInProjectListCountingLines",
        "BM_LineByLineReadOfTheList", 2.0},
       {"AddToProjectList per call at 10,000 entries vs at 1,000 entries",
        "BM_AddToProjectList/10000/iterations:200/repeats:5",
        "BM_AddToProjectList/1000/iterations:200/repeats:5", 2.0}});
}
