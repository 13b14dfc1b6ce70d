// The interface queue reader over arbitrary bytes: the top entry never holds a header
// line, the rest of the queue starts at a header, the queue splits alike whole and in
// blocks of lines, taking tops off one by one gives the entries in the order they
// were written, and reading the file agrees with reading its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_lines.h"
#include "fuzz/sandbox.h"
#include "logfiles/entries.h"
#include "logfiles/file.h"
#include "platform/files.h"

namespace {

using fuzz::ReferenceLine;
using fuzz::ReferenceLines;

constexpr char kHeader[] = "--- Entry by DVQ Default on 08-15-2004 17:03:15.25";

bool StartsWithHeader(std::string_view line) { return line.substr(0, 3) == "---"; }

// The lines a reader returns for text: each with CR LF.
std::string AsReadLines(std::string_view text) {
  std::string read;
  for (const ReferenceLine& line : ReferenceLines(text)) read += line.text + "\r\n";
  return read;
}

size_t HeaderCount(std::string_view queue) {
  size_t count = 0;
  for (const ReferenceLine& line : ReferenceLines(queue)) count += StartsWithHeader(line.text) ? 1 : 0;
  return count;
}

void CheckAnyQueue(std::string_view queue) {
  std::string top = File::detail::TopEntryText(queue);
  std::string rest = File::detail::EntriesAfterTop(queue);
  for (const ReferenceLine& line : ReferenceLines(top)) FUZZ_CHECK(!StartsWithHeader(line.text));
  FUZZ_CHECK(rest.empty() || StartsWithHeader(rest));
  // Every line of the queue stays, in order, in the top entry or the rest, or was a
  // header: nothing is invented.
  FUZZ_CHECK(top.size() + rest.size() <= AsReadLines(queue).size());
  // The rest is whole lines ended by CR LF, and holds one header fewer.
  FUZZ_CHECK(AsReadLines(rest) == rest);
  size_t headers = HeaderCount(queue);
  FUZZ_CHECK(HeaderCount(rest) == (headers == 0 ? 0 : headers - 1));
}

// Entry texts from the input: pieces between NUL bytes; a text line that would open an
// entry is moved off by a blank, as a writer must.
std::vector<std::string> EntryTexts(std::string_view input) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = std::min(input.find('\0', start), input.size());
    std::string text;
    for (const ReferenceLine& line : ReferenceLines(input.substr(start, end - start))) {
      if (!text.empty()) text += "\r\n";
      text += StartsWithHeader(line.text) ? " " + line.text : line.text;
    }
    texts.push_back(text);
    start = end + 1;
  }
  return texts;
}

// Handed over a line at a time, as a reader in blocks hands it, the queue splits as
// it does whole.
void CheckSplitInBlocks(std::string_view queue) {
  File::detail::TopEntrySplit topSplit;
  File::detail::TopEntrySplit restSplit;
  std::string top;
  std::string rest;
  bool topGoesOn = true;
  std::vector<ReferenceLine> lines = ReferenceLines(queue);
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t start = static_cast<size_t>(lines[i].position);
    size_t end = i + 1 < lines.size() ? static_cast<size_t>(lines[i + 1].position) : queue.size();
    std::string_view block = queue.substr(start, end - start);
    if (topGoesOn) topGoesOn = topSplit.TopText(block, top);
    restSplit.EntriesAfterTop(block, rest);
  }
  FUZZ_CHECK(top == File::detail::TopEntryText(queue));
  FUZZ_CHECK(rest == File::detail::EntriesAfterTop(queue));
}

void CheckWrittenQueue(std::string_view input) {
  std::vector<std::string> texts = EntryTexts(input);
  std::string queue;
  for (const std::string& text : texts) queue += std::string(kHeader) + "\r\n" + text + "\r\n";
  for (const std::string& text : texts) {
    FUZZ_CHECK(File::detail::TopEntryText(queue) == AsReadLines(text + "\r\n"));
    queue = File::detail::EntriesAfterTop(queue);
  }
  FUZZ_CHECK(queue.empty());
}

void CheckFileReader(std::string_view queue) {
  static const bool setUp = [] {
    fuzz::SandboxDriveC();
    File::InitInterfaceFileAccess();
    return true;
  }();
  (void)setUp;
  const char kName[] = "C:\\queue.txt";
  platform::File file = platform::File::Open(kName, platform::OpenMode::kTruncate, false);
  FUZZ_CHECK(file.ok() && file.Write(queue));
  file.Close();
  FUZZ_CHECK(File::ReadTopEntry(kName) == File::detail::TopEntryText(queue));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckAnyQueue(input);
  CheckSplitInBlocks(input);
  CheckWrittenQueue(input);
  CheckFileReader(input);
  return 0;
}
