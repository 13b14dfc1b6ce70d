// Databank lines read from arbitrary bytes: the block reader over a file and the
// in-memory reader must both see the lines of a plain reference splitting, and the
// key, the value and key matching must follow the line grammar.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "databank/data.h"
#include "databank/lines.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_lines.h"
#include "fuzz/sandbox.h"
#include "platform/files.h"

namespace {

using fuzz::ReferenceLine;
using fuzz::ReferenceLines;
using fuzz::ReferenceTrim;
using fuzz::ReferenceUpper;

constexpr size_t kReaderBlock = 1 << 16;

const std::string& ScratchFile() {
  static const std::string path = fuzz::SandboxDriveC() + "/lines.txt";
  return path;
}

void WriteScratch(std::string_view content) {
  platform::File file = platform::File::OpenHost(ScratchFile(), platform::OpenMode::kTruncate, false);
  FUZZ_CHECK(file.ok() && file.Write(content));
}

void CheckSameLines(const std::vector<ReferenceLine>& got, const std::vector<ReferenceLine>& expected) {
  FUZZ_CHECK(got.size() == expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    FUZZ_CHECK(got[i].text == expected[i].text);
    FUZZ_CHECK(got[i].position == expected[i].position);
  }
}

// size: the length handed to the reader, -1 for none (the reader then reads in blocks).
void CheckFileReader(std::string_view content, int64_t size) {
  WriteScratch(content);
  platform::File file = platform::File::OpenHost(ScratchFile(), platform::OpenMode::kRead, false);
  FUZZ_CHECK(file.ok());
  Data::detail::LineReader reader(file, size);
  std::vector<ReferenceLine> got;
  std::string_view line;
  int64_t position = 0;
  while (reader.Next(line, position)) got.push_back({std::string(line), position});
  FUZZ_CHECK(!reader.failed());
  CheckSameLines(got, ReferenceLines(content));
}

void CheckMemoryReader(std::string_view content) {
  std::vector<ReferenceLine> got;
  Data::detail::ForEachLine(content, [&](std::string_view line, int64_t position) {
    got.push_back({std::string(line), position});
    return true;
  });
  CheckSameLines(got, ReferenceLines(content));
}

// Bytes in front of the input that put a block boundary of the reader inside it: whole
// lines, or (odd first byte) one line longer than a block, which makes the
// reader carry an unfinished line into a larger buffer.
std::string BoundaryFiller(const uint8_t* data, size_t size) {
  size_t shift = size < 2 ? 0 : (data[0] | data[1] << 8) % (size + 1);
  if (size > 0 && data[0] % 2 == 1) return std::string(kReaderBlock + 100 - shift, 'x');
  // Long lines keep the reference splitting of the filler cheap.
  const std::string fillerLine = "Key=" + std::string(1000, 'v') + "\r\n";
  std::string filler;
  while (filler.size() < kReaderBlock - shift) filler += fillerLine;
  filler.resize(kReaderBlock - shift);
  return filler;
}

std::string SwapCase(std::string_view text) {
  std::string swapped(text);
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return swapped;
}

void CheckGrammar(std::string_view line, const std::vector<std::string>& probes) {
  size_t equals = line.find('=');
  std::string_view key =
      equals == std::string_view::npos ? std::string_view() : ReferenceTrim(line.substr(0, equals));
  std::string_view value = ReferenceTrim(equals == std::string_view::npos ? line : line.substr(equals + 1));
  FUZZ_CHECK(Data::detail::KeyView(line) == key);
  FUZZ_CHECK(Data::detail::ValueView(line) == value);
  FUZZ_CHECK(Data::KeyOfLine(std::string(line)) == key);
  FUZZ_CHECK(Data::ValueOfLine(std::string(line)) == value);

  // A line's own key, in any letter case and with blanks around, finds the line.
  std::string ownKey = " " + SwapCase(key) + "  ";
  FUZZ_CHECK(Data::detail::KeyMatcher(ownKey).Matches(line) == !key.empty());

  for (const std::string& probe : probes) {
    std::string_view wanted = ReferenceTrim(probe);
    bool expected = !wanted.empty() && !key.empty() && ReferenceUpper(key) == ReferenceUpper(wanted);
    FUZZ_CHECK(Data::detail::KeyMatcher(probe).Matches(line) == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  CheckMemoryReader(content);
  CheckFileReader(content, static_cast<int64_t>(size));
  CheckFileReader(content, -1);
  CheckFileReader(BoundaryFiller(data, size) + std::string(content), -1);

  // The first line's key, and the first line taken whole as a key (blanks, "=" and
  // all), are looked for in every line.
  std::vector<ReferenceLine> lines = ReferenceLines(content);
  std::vector<std::string> probes;
  if (!lines.empty()) probes = {std::string(Data::detail::KeyView(lines[0].text)), lines[0].text};
  for (const ReferenceLine& line : lines) CheckGrammar(line.text, probes);
  return 0;
}
